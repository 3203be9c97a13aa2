#pragma once
// Usage reports: the program tells the maker's statistics service that the main window was
// opened ("load"), the colour mode was switched on ("eyeon") or off ("eyeoff") and the rest
// reminder was switched on ("reston"). A report is one URL, handed to the send function of
// the parent suite's statistics library; the machine identifier in it comes from the suite's
// identity library. Without the suite the URL is built and nothing is sent. Both libraries,
// and whatever they import from beside them, must pass the companion-file check, a valid
// signature included, before they are loaded (viridel/suite_library.h): the program runs
// elevated, and the suite may be looked for in folders others can write to.
// Everything here runs on the UI thread; the version and the identifier are process-wide
// caches.
#include <windows.h>

#include <string>

// ProcessStats of the statistics library and GetCIDW of the identity library, standard calling
// convention.
using PFN_PROCESS_STATS = int(WINAPI *)(const wchar_t *url);
using PFN_GET_CIDW = int(WINAPI *)(wchar_t *buffer, int capacity);
// Builds the report URL (endpoint + "/" + "track.htm?program=viridel&type=" + type + extra + common
// fields) and, when send is not null, calls it synchronously.
void ReportUsage(PFN_PROCESS_STATS send, const wchar_t *type, const wchar_t *extra);
// The URL ReportUsage hands to send (steps 1 to 3), for tests and for ReportUsage itself.
std::wstring MakeUsageReportUrl(const wchar_t *type, const wchar_t *extra);
void AppendCommonFields(std::wstring &url);
int GetAppVersionString(
    std::wstring &version);           // 0, -2, -3 as specified; cached after first success
void GetMachineId(std::wstring &id);  // cached after the first success; failures retried next time
int GetSuiteFolder(std::wstring &folder);  // 0, -1, -2 as specified; output empty on failure
bool GetModuleFolder(std::wstring &folder);
int IsRegularFile(const wchar_t *path);  // 1, 2, 0, -1 as specified
PFN_PROCESS_STATS LoadStatsFunction();
