/* The version both programs carry in their version resource. The eye-care program reports
   the file version with its usage statistics, printed as "%d.%d.%d.%d". */
#pragma once

#define ORVANE_VERSION_NUMBERS 1, 0, 0, 1002
#define ORVANE_VERSION_TEXT "1.0.0.1002"
#define ORVANE_COMPANY "Brumelo"
#define ORVANE_COPYRIGHT "Copyright (C) 2024 Brumelo. All rights reserved."
