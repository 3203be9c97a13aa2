// A second process for the settings contention tests, writing through the settings store both
// programs use:
//   settings_writer ROUNDS
//       rewrites "interval", "resttime" and "orirgb" ROUNDS times each, as the eye-care program
//       does when the user keeps switching;
//   settings_writer until STOP
//       the same, round after round, until the event STOP is set;
//   settings_writer ROUNDS GATE KEY...
//       writes each KEY ROUNDS times, the values "1" to ROUNDS in turn, after a start shared
//       with another writer: it releases the semaphore GATE-ready, then waits (10 s at most)
//       for the event GATE-go, so that both writers write at the same time.
//   settings_writer hold GATE
//       takes the settings file's write lock, releases the semaphore GATE-ready and hangs
//       holding it until it is ended, as a writer that hangs in the middle of a write.
// The exit code is the number of writes that failed (999 when the gate never opened or the
// lock was not had).
#include "settings/settings_store.h"
#include "settings/settings_write_lock.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

bool PassGate(const std::wstring &gate)
{
    HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (gate + L"-ready").c_str());
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, (gate + L"-go").c_str());
    bool open = ready && go && ReleaseSemaphore(ready, 1, nullptr) &&
                WaitForSingleObject(go, 10000) == WAIT_OBJECT_0;
    if (ready)
        CloseHandle(ready);
    if (go)
        CloseHandle(go);
    return open;
}

// Holds the lock until the process is ended.
int HoldLock(const std::wstring &gate)
{
    std::wstring folder;
    if (!GetAppDataFolder(folder))
        return 999;
    const CSettingsWriteLock lock(folder + SETTINGS_FOLDER_NAME + L"\\OrvaneViridel.ini");
    HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (gate + L"-ready").c_str());
    if (!lock.Held() || !ready || !ReleaseSemaphore(ready, 1, nullptr))
        return 999;
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    const int rounds = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 1000;
    if (argc == 3 && std::wcscmp(argv[1], L"hold") == 0)
        return HoldLock(argv[2]);
    int failed = 0;
    if (argc > 3) {
        if (!PassGate(argv[2]))
            return 999;
        for (int i = 1; i <= rounds; ++i) {
            const std::wstring text = std::to_wstring(i);
            for (int key = 3; key < argc; ++key)
                failed += WriteSetting(argv[key], text.c_str()) != 0;
        }
        return failed;
    }
    // "until STOP": rounds without end, ended by the event.
    HANDLE stop = nullptr;
    if (argc > 2 && std::wcscmp(argv[1], L"until") == 0) {
        stop = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
        if (!stop)
            return 999;
    }
    for (int i = 0; stop ? WaitForSingleObject(stop, 0) == WAIT_TIMEOUT : i < rounds; ++i) {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", 1 + i % 23);
        failed += WriteSetting(L"interval", text) != 0;
        std::swprintf(text, 16, L"%d", 1 + i % 99);
        failed += WriteSetting(L"resttime", text) != 0;
        std::swprintf(text, 16, L"%d", i * 7919 % 0x01000000);
        failed += WriteSetting(L"orirgb", text) != 0;
    }
    if (stop)
        CloseHandle(stop);
    return failed;
}
