#pragma once
// The product's files in its program folder, by name.
#include <string>
#include <vector>

// The programs, the uninstaller, what an upgrade sets aside, and what earlier versions called
// the uninstaller.
const std::vector<std::wstring> &ProductFileNames();
bool IsProductFileName(const std::wstring &name);

// Whether the existing folder holds nothing but files of the product's names (or nothing at
// all): a folder that would be empty once they are gone. A user's file or any folder inside
// keeps it.
bool HoldsOnlyProductFiles(const std::wstring &folder);
