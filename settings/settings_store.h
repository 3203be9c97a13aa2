#pragma once
// The settings file both programs share: "Brumelo\OrvaneViridel.ini" in the user's roaming
// application-data folder, section "eye". Every call finds the folder again (CSettingsFile
// finds it once for several reads) and touches one key through one profile-file call. Each write
// holds the lock both programs share for the file (CSettingsWriteLock), since a write rewrites the
// whole file and two at once would lose each other's keys; reads take no lock. The store gives
// values no meaning and has no defaults: a missing key reads as the empty string.
#include <windows.h>
#include <string>

// The shell's folder query (SHGetFolderPathW). A test replaces it to reach the
// environment fallback; the programs never touch it.
using AppDataFolderQuery = HRESULT(WINAPI *)(HWND, int, HANDLE, DWORD, LPWSTR);
extern AppDataFolderQuery g_pfnQueryAppDataFolder;

// The roaming application-data folder, ending in a backslash. False when none was found.
bool GetAppDataFolder(std::wstring &folder);
// The settings file's folder within it (the setup program makes it for each user).
const wchar_t SETTINGS_FOLDER_NAME[] = L"Brumelo";

// 0: a non-empty value was read; -2: the key is missing or empty; -1: no folder, or key null.
// The value is cleared first and stays empty on every failure.
int ReadSetting(const wchar_t *key, std::wstring &value);

// The pause between two reads of a value that a write in another process hid (Sleep). A
// test replaces it to count the pauses and to act while one lasts.
using SettingsPause = void(WINAPI *)(DWORD);
extern SettingsPause g_pfnSettingsPause;

// Runs when an empty read is about to be checked against the file itself, before the file is
// opened (nothing by default). A test replaces it to rewrite the file between the read and
// its check, as another program's writer may.
using SettingsCheckStep = void (*)();
extern SettingsCheckStep g_pfnSettingsBeforeFileCheck;

// The longest time a read waits for a value that another process's write hides.
const DWORD SETTINGS_REWRITE_WAIT_MS = 200;

// ReadSetting for a value whose empty answer changes what the program does: the daemon's
// switch and timing values, the eye-care program's recorded switches and saved colour.
// Another process's write rewrites the whole file, and a read that lands inside it finds
// nothing. An empty answer is therefore checked against the file itself: while the file is
// being rewritten, or already holds the value again, the read is repeated, for at most
// SETTINGS_REWRITE_WAIT_MS; a key that is really absent (no file, or a complete file without
// it) answers at once. Results as ReadSetting; any non-empty text is taken at once.
int ReadSettingThroughWrites(const wchar_t *key, std::wstring &value);

// The settings file found once, for several reads in a row (a window showing what the file
// holds): each read is ReadSetting's or ReadSettingThroughWrites', one profile-file call a
// key, without asking the shell for the folder again. Nothing is kept but the file's path.
class CSettingsFile {
public:
    CSettingsFile();
    // As ReadSetting and ReadSettingThroughWrites.
    int Read(const wchar_t *key, std::wstring &value) const;
    int ReadThroughWrites(const wchar_t *key, std::wstring &value) const;

private:
    std::wstring m_path;  // empty when no folder was found
};

// 0: written; -2: the platform refused (no "Brumelo" folder, say); -1: no folder, or key null.
// An empty value is written as "key=". Waits for the other program's write, if one is under
// way, for at most SETTINGS_WRITE_LOCK_WAIT_MS, and then writes in any case.
int WriteSetting(const wchar_t *key, const wchar_t *value);
