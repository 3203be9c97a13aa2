// The daemon's figures: the grey conversion of a screen against a plain copy of its pixels,
// the capture against a minimal program's own blit of the same screen area, the cost of
// counting an hour of one-second steps against a program that only sleeps in such steps, the
// daemon's private memory while it counts against minimal programs that sleep, and its
// private memory during a rest against the same while it counts plus a byte a covered pixel,
// with the rest window's paint beside it. Given "rest" after the folders, only the capture,
// the paint and the rest's memory are measured (bench/run.sh runs that again on a display of
// two monitors). The call check's look is timed with a full record of 50 programs under each
// device.
//   bench_vigil BIN_FOLDER BENCH_FOLDER [rest]
#include "bench/bench_table.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "vigil/call_or_presentation_check.h"
#include "vigil/capture_session_check.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/full_screen_dialog.h"
#include "vigil/grey_snapshot.h"
#include "vigil/monitor_list.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/sensor_activity_check.h"

#include <mmdeviceapi.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

const int kRepetitions = 9;

// The grey conversion as the daemon first did it, three double products per pixel, kept
// here to show what the table of weights saves.
void GreyPixelsWithDoubles(const BYTE *bgra, BYTE *grey, size_t count)
{
    for (size_t i = 0; i < count; ++i, bgra += 4)
        grey[i] = static_cast<BYTE>(static_cast<int>(0.299 * bgra[2]) +
                                    static_cast<int>(0.587 * bgra[1]) +
                                    static_cast<int>(0.114 * bgra[0]));
}

void GreyConversion()
{
    const int w = 1920, h = 1080;
    const size_t bytes = size_t(w) * h * 4;
    std::vector<BYTE> source(bytes), grey(bytes / 4), copy(bytes);
    std::mt19937 random(7);
    for (BYTE &b : source)
        b = static_cast<BYTE>(random());

    const double copySeconds =
        MedianSeconds(kRepetitions * 3, [&] { std::memcpy(copy.data(), source.data(), bytes); });
    auto timed = [&](const std::function<void(const BYTE *, BYTE *, size_t)> &convert) {
        return MedianSeconds(kRepetitions * 3,
                             [&] { convert(source.data(), grey.data(), size_t(w) * h); });
    };
    // Each way this processor can run, and the one the daemon takes.
    const GreyPath widest = WidestGreyPath();
    for (GreyPath path : {GreyPath::Avx2, GreyPath::Sse2, GreyPath::Tables}) {
        char figure[96];
        std::snprintf(figure, sizeof figure, "grey conversion 1920x1080, %s%s", GreyPathName(path),
                      path == widest ? " (daemon's)" : "");
        if (!GreyPathAvailable(path)) {
            PrintRow(figure, "not here", "plain copy of the pixels", Milliseconds(copySeconds), 0,
                     "(the processor lacks it)");
            continue;
        }
        const double seconds = timed([path](const BYTE *bgra, BYTE *out, size_t count) {
            MakeGreyPixelsWith(path, bgra, out, count);
        });
        PrintRow(figure, Milliseconds(seconds), "plain copy of the pixels",
                 Milliseconds(copySeconds), seconds / copySeconds,
                 path == widest ? Target("<= 2x", seconds / copySeconds, 2) : "(reported)");
    }
    const double doubleSeconds = timed(GreyPixelsWithDoubles);
    PrintRow("  the same with three double products", Milliseconds(doubleSeconds),
             "plain copy of the pixels", Milliseconds(copySeconds), doubleSeconds / copySeconds,
             "(the earlier code)");
}

// The minimal program's median time of one blit of the virtual screen into a 32-bit DIB
// section, in seconds; 0 when it could not be run.
double ReferenceBlitSeconds(const BenchFolders &folders)
{
    CBenchProcess process;
    if (!process.Start(folders.bench + L"\\bench_reference.exe", L"blit"))
        return 0;
    DWORD microseconds = 0;
    if (WaitForSingleObject(process.Handle(), 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Handle(), &microseconds))
        return 0;
    return microseconds / 1e6;
}

std::string ScreenName()
{
    char text[64];
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    std::snprintf(text, sizeof text, "%d monitor%s %dx%d", monitors, monitors == 1 ? "" : "s",
                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return text;
}

double WholeCapture(const BenchFolders &folders)
{
    HBITMAP slot = nullptr;
    // Interleaved with the reference's runs, so that both see the same load.
    std::vector<double> captures, blits;
    for (int round = 0; round < 5; ++round) {
        blits.push_back(ReferenceBlitSeconds(folders));
        captures.push_back(MedianSeconds(kRepetitions, [&] {
            CGreySnapshot *snapshot = nullptr;
            CaptureGreyDesktop(slot, &snapshot);
            delete snapshot;
        }));
    }
    if (slot)
        DeleteObject(slot);
    const double captureSeconds = Median(captures), blitSeconds = Median(blits);
    const double ratio = blitSeconds > 0 ? captureSeconds / blitSeconds : 0;
    PrintRow("CaptureGreyDesktop, " + ScreenName(), Milliseconds(captureSeconds),
             "minimal program's blit into 32 bits", Milliseconds(blitSeconds), ratio,
             Target("<= 1.3x", ratio, 1.3));
    return captureSeconds;
}

// A copy of the snapshot whose pictures are 32-bit (the grey copy's earlier format), drawn
// the same way: what one byte a pixel costs the paint.
CGreySnapshot *ThirtyTwoBitCopy(const CGreySnapshot &grey)
{
    CGreySnapshot *copy = new CGreySnapshot;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    for (size_t i = 0; i < grey.Count(); ++i) {
        const RECT &rc = grey.Area(i);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = rc.right - rc.left;
        bi.bmiHeader.biHeight = rc.bottom - rc.top;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ a = SelectObject(from, grey.Picture(i)), b = SelectObject(to, picture);
        BitBlt(to, 0, 0, rc.right - rc.left, rc.bottom - rc.top, from, 0, 0, SRCCOPY);
        SelectObject(from, a);
        SelectObject(to, b);
        copy->Add(rc, picture);
    }
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

// The rest window as the worker runs it over `snapshot`: the median of nine whole repaints
// of it and its covers (every monitor), and of nine repaints of the countdown alone, as each
// second has it.
struct RestPaint {
    double whole = 0, countdown = 0;
};

CFullScreenDialog *g_pMeasured = nullptr;
RestPaint g_paint;

void CALLBACK MeasurePaint(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    CFullScreenDialog &rest = *g_pMeasured;
    g_paint.whole = MedianSeconds(kRepetitions, [&] {
        RedrawWindow(rest.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        for (HWND cover : rest.CoverWindows())
            RedrawWindow(cover, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
    });
    const RECT countdown = rest.CountdownText().Rect();
    g_paint.countdown = MedianSeconds(kRepetitions, [&] {
        RedrawWindow(rest.m_hWnd, &countdown, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
    });
    PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0);
}

RestPaint PaintOfTheRest(CGreySnapshot *snapshot)
{
    CFullScreenDialog rest(snapshot, 5);
    g_pMeasured = &rest;
    g_paint = {};
    SetTimer(nullptr, 0, 1000, MeasurePaint);
    rest.DoModal(nullptr);
    g_pMeasured = nullptr;
    return g_paint;
}

void RestPaintCost()
{
    HBITMAP slot = nullptr;
    CGreySnapshot *snapshot = nullptr;
    if (CaptureGreyDesktop(slot, &snapshot) != 0) {
        if (slot)
            DeleteObject(slot);
        return;
    }
    CGreySnapshot *wide = ThirtyTwoBitCopy(*snapshot);
    const RestPaint grey = PaintOfTheRest(snapshot), widePaint = PaintOfTheRest(wide);
    delete wide;
    delete snapshot;
    PrintRow("rest window paint, every monitor, " + ScreenName(), Milliseconds(grey.whole),
             "the same from 32-bit copies", Milliseconds(widePaint.whole),
             widePaint.whole > 0 ? grey.whole / widePaint.whole : 0, "(reported)");
    PrintRow("  its countdown's repaint each second", Milliseconds(grey.countdown),
             "the same from 32-bit copies", Milliseconds(widePaint.countdown),
             widePaint.countdown > 0 ? grey.countdown / widePaint.countdown : 0, "(reported)");
}

// The daemon's own environment with its one-second sleep cut to one millisecond and every
// step counted; after an hour of steps it switches the reminder off, so the scheduler ends.
// `readEveryStep` makes it ignore the folder's change notification, as the daemon did before
// it had one.
class CHourOfStepsEnvironment : public CDesktopRestEnvironment {
public:
    explicit CHourOfStepsEnvironment(bool readEveryStep)
        : CDesktopRestEnvironment(1), m_bReadEveryStep(readEveryStep)
    {
    }
    void Sleep(DWORD milliseconds) override
    {
        if (++m_nSteps == 3600)
            WriteSetting(L"run", L"false");
        CDesktopRestEnvironment::Sleep(milliseconds);
    }
    bool SettingsMayHaveChanged() override
    {
        const bool changed = CDesktopRestEnvironment::SettingsMayHaveChanged();
        return m_bReadEveryStep || changed;
    }
    int m_nSteps = 0;

private:
    bool m_bReadEveryStep;
};

double ThreadCpuSeconds(HANDLE thread = GetCurrentThread())
{
    FILETIME created, ended, kernel, user;
    GetThreadTimes(thread, &created, &ended, &kernel, &user);
    auto seconds = [](const FILETIME &t) {
        return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

DWORD WINAPI ServeWatch(void *parameter)
{
    auto *serve = static_cast<std::pair<CDesktopRestEnvironment *, HANDLE> *>(parameter);
    serve->first->WatchSettingsUntil(serve->second);
    return 0;
}

// CPU seconds of one hour of the scheduler's steps, run on this thread while another serves
// the settings watch as the daemon's main thread does (its CPU counted too); `steps` receives
// the steps it counted, 3600 when the switch turned off in the last of them was seen at once.
double SchedulerHour(bool readEveryStep, int *steps)
{
    WriteSetting(L"run", L"true");
    WriteSetting(L"interval", L"2");
    WriteSetting(L"resttime", L"5");
    CHourOfStepsEnvironment environment(readEveryStep);
    environment.StartWatchingSettings();
    std::pair<CDesktopRestEnvironment *, HANDLE> serve(&environment,
                                                       CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE server = CreateThread(nullptr, 0, ServeWatch, &serve, 0, nullptr);
    const double start = ThreadCpuSeconds();
    (new CViridel(environment))->Run();  // deletes itself
    double cpu = ThreadCpuSeconds() - start;
    SetEvent(serve.second);
    WaitForSingleObject(server, INFINITE);
    cpu += ThreadCpuSeconds(server);
    CloseHandle(server);
    CloseHandle(serve.second);
    *steps = environment.m_nSteps;
    return cpu;
}

// CPU seconds of one hour of steps that only sleep.
double SleepingHour()
{
    CDesktopRestEnvironment environment(1);
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < 3600; ++i)
        environment.Sleep(1000);
    return ThreadCpuSeconds() - start;
}

void DaemonCpu()
{
    std::vector<double> watched, everyStep, sleeping;
    int latestStep = 0, steps = 0;
    for (int i = 0; i < 3; ++i) {
        sleeping.push_back(SleepingHour());
        watched.push_back(SchedulerHour(false, &steps));
        latestStep = std::max(latestStep, steps);
        everyStep.push_back(SchedulerHour(true, &steps));
    }
    const double cpu = Median(watched), before = Median(everyStep), floor = Median(sleeping);
    char text[32], floorText[32], beforeText[32];
    std::snprintf(text, sizeof text, "%.3f s", cpu);
    std::snprintf(floorText, sizeof floorText, "%.3f s", floor);
    std::snprintf(beforeText, sizeof beforeText, "%.3f s", before);
    PrintRow("daemon CPU per hour of counting", text, "3600 steps that only sleep", floorText,
             floor > 0 ? cpu / floor : 0, Target("< 0.5 s per hour", cpu, 0.5));
    PrintRow("  the same reading \"run\" at every step", beforeText, "3600 steps that only sleep",
             floorText, floor > 0 ? before / floor : 0, "(the earlier code)");
    char seen[32];
    std::snprintf(seen, sizeof seen, "%d step%s", latestStep - 3599, latestStep == 3600 ? "" : "s");
    PrintRow("  \"run\" turned off, seen by the daemon within", seen, "one step", "1 step",
             latestStep - 3599, Target("<= 1 step", latestStep - 3599, 1));
}

ULONGLONG FileTimeNow()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// One program's entry in the record of a device, as the system leaves it.
void WriteDeviceEntry(const std::wstring &device, const std::wstring &entry, ULONGLONG start,
                      ULONGLONG stop)
{
    HKEY key = nullptr;
    const std::wstring path = std::wstring(CONSENT_STORE_KEY) + L"\\" + device + L"\\" + entry;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"LastUsedTimeStart", 0, REG_QWORD, reinterpret_cast<const BYTE *>(&start),
                   sizeof start);
    RegSetValueExW(key, L"LastUsedTimeStop", 0, REG_QWORD, reinterpret_cast<const BYTE *>(&stop),
                   sizeof stop);
    RegCloseKey(key);
}

// The call check of a system started just now, after every entry of the record was written.
class CJustStartedCallCheck : public CCallOrPresentationCheck {
protected:
    ULONGLONG SystemStartTime() override { return FileTimeNow(); }
};

// One look of the call check, as the daemon makes it while a due rest waits: 50 programs
// under each device (40 desktop programs and 10 Store apps), every one stopped since the
// system started, so that each entry's values are read; then the same with one desktop
// program in use that runs (this one), named so that it comes last, which adds the look at
// the process list; then the usual record, written before the system started. Against one
// read of "run", a step's own cost. The look comes every four steps while a rest waits. The
// microphone is asked of the audio engine first, as on the daemon's worker, in a COM
// apartment; that path (the enumerator created, every active capture endpoint's sessions
// listed, all released) is timed on a row of its own, its first look, which loads the
// engine, beside it; so is the camera's sensor monitor (its library looked for in the system
// folder, and where it exists the monitor made, started, given its first report, stopped).
void CallCheckCost()
{
    CoInitialize(nullptr);
    const auto enginePath = [] {
        IMMDeviceEnumerator *enumerator = nullptr;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                       __uuidof(IMMDeviceEnumerator),
                                       reinterpret_cast<void **>(&enumerator)))) {
            CaptureSessionsAnswer(enumerator, [](DWORD) { return true; });
            enumerator->Release();
        }
    };
    const DWORD firstStart = GetTickCount();
    enginePath();
    const DWORD firstMs = GetTickCount() - firstStart;
    const ULONGLONG now = FileTimeNow(), minute = 60ull * 10000000;
    for (const wchar_t *device : {L"microphone", L"webcam"}) {
        for (int i = 0; i < 50; ++i) {
            const std::wstring entry =
                i < 40 ? L"NonPackaged\\C:#Program Files#Program " + std::to_wstring(i) + L"#p.exe"
                       : L"Example.App" + std::to_wstring(i) + L"_1a2b3c4d5e6f7";
            WriteDeviceEntry(device, entry, now - 2 * minute, now - minute);
        }
    }
    WriteSetting(L"run", L"true");
    const double readSeconds = MedianSeconds(kRepetitions * 5, [] { ReadRunSwitch(); });
    char readFigure[32];
    std::snprintf(readFigure, sizeof readFigure, "%.3f ms", readSeconds * 1e3);
    auto row = [&](const char *figure, CCallOrPresentationCheck &check, bool expected) {
        bool on = !expected;
        const double seconds =
            MedianSeconds(kRepetitions * 5, [&] { on = check.IsCallOrPresentationOn(); });
        char measured[48];
        std::snprintf(measured, sizeof measured, "%.3f ms%s", seconds * 1e3,
                      on == expected ? "" : " (WRONG ANSWER)");
        PrintRow(figure, measured, "one read of \"run\"", readFigure, seconds / readSeconds,
                 Target("<= 40 ms", seconds * 1e3, 40));
    };
    CCallOrPresentationCheck check;
    row("call check, 50 programs per device, none on", check, false);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring entry = self;
    for (wchar_t &c : entry) {
        if (c == L'\\')
            c = L'#';
    }
    // Its drive letter comes after the others' "C:", so it is enumerated last.
    WriteDeviceEntry(L"webcam", L"NonPackaged\\" + entry, now - minute, 0);
    row("  the same, the last a running program in use", check, true);
    CJustStartedCallCheck usual;
    row("  the same, written before the system started", usual, false);
    RegDeleteTreeW(HKEY_CURRENT_USER, CONSENT_STORE_KEY);
    const double engineSeconds = MedianSeconds(kRepetitions * 5, enginePath);
    char engineFigure[32], firstFigure[32];
    std::snprintf(engineFigure, sizeof engineFigure, "%.3f ms", engineSeconds * 1e3);
    std::snprintf(firstFigure, sizeof firstFigure, "%lu ms", static_cast<unsigned long>(firstMs));
    PrintRow("  its audio engine's path alone", engineFigure, "one read of \"run\"", readFigure,
             engineSeconds / readSeconds, Target("<= 40 ms", engineSeconds * 1e3, 40));
    PrintRow("  the same, the first look (loads the engine)", firstFigure, "", "", 0, "(reported)");
    const double cameraSeconds = MedianSeconds(kRepetitions * 5, [] {
        CSensorMonitorLibrary library;
        SensorActivityAnswer(
            [&](IMFSensorActivitiesReportCallback *callback, IMFSensorActivityMonitor **monitor) {
                return library.CreateMonitor(callback, monitor);
            },
            [](DWORD) { return true; });
    });
    char cameraFigure[32];
    std::snprintf(cameraFigure, sizeof cameraFigure, "%.3f ms", cameraSeconds * 1e3);
    PrintRow("  its camera monitor's path alone", cameraFigure, "one read of \"run\"", readFigure,
             cameraSeconds / readSeconds, Target("<= 40 ms", cameraSeconds * 1e3, 40));
    CoUninitialize();
}

double PrivateBytesAfterStart(const std::wstring &exe, const std::wstring &arguments)
{
    CBenchProcess process;
    if (!process.Start(exe, arguments))
        return 0;
    WaitForInputIdle(process.Handle(), 5000);
    Sleep(3000);
    const double bytes = process.PrivateBytes();
    process.Terminate();
    return bytes;
}

void DaemonMemory(const BenchFolders &folders)
{
    WriteSetting(L"run", L"true");
    WriteSetting(L"interval", L"2");
    WriteSetting(L"resttime", L"5");
    std::vector<double> daemon, minimal, idle;
    for (int i = 0; i < 3; ++i) {
        daemon.push_back(
            PrivateBytesAfterStart(folders.bin + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
        minimal.push_back(
            PrivateBytesAfterStart(folders.bench + L"\\bench_reference.exe", L"sleep"));
        idle.push_back(PrivateBytesAfterStart(folders.bench + L"\\bench_reference.exe", L"idle"));
    }
    WriteSetting(L"run", L"false");
    const double d = Median(daemon), m = Median(minimal), n = Median(idle);
    PrintRow("daemon private memory while counting", Megabytes(d),
             "sleeping program (user32,gdi32,COM)", Megabytes(m), m > 0 ? d / m : 0, "(reported)");
    PrintRow("  the same", Megabytes(d), "program that only sleeps", Megabytes(n),
             n > 0 ? d / n : 0, Target("<= 1.3x", n > 0 ? d / n : 0, 1.3));
}

struct RestSearch {
    DWORD processId;
    bool found;   // the rest window, the size of the primary screen, shown
    bool prompt;  // a smaller dialog of the process shown: the pre-rest prompt
};

BOOL CALLBACK FindRestWindow(HWND hWnd, LPARAM param)
{
    auto *search = reinterpret_cast<RestSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    wchar_t className[16] = {};
    GetClassNameW(hWnd, className, 16);
    if (owner != search->processId || !IsWindowVisible(hWnd) || wcscmp(className, L"#32770"))
        return TRUE;
    if (rc.right - rc.left == GetSystemMetrics(SM_CXSCREEN) &&
        rc.bottom - rc.top == GetSystemMetrics(SM_CYSCREEN))
        search->found = true;
    else
        search->prompt = true;
    return search->found ? FALSE : TRUE;
}

// The time-scaled daemon's private memory while it counts and while its first rest is
// open (both captured monitors, their covers and the panel's pictures), in bytes.
// `restStart` receives the seconds from the prompt's end (last seen shown) to the rest window
// shown, polled every millisecond.
bool PrivateBytesCountingAndResting(const std::wstring &exe, double *counting, double *resting,
                                    double *restStart)
{
    WriteSetting(L"run", L"true");
    WriteSetting(L"interval", L"1");
    WriteSetting(L"resttime", L"1");
    CBenchProcess process;
    // An hour of steps in a few seconds; each second of the prompt and of the rest 100 ms.
    if (!process.Start(exe, L"-OrvaneViridel",
                       {L"ORVANE_VIGIL_STEP_MS=1", L"ORVANE_VIGIL_DIALOG_SECOND_MS=100"}))
        return false;
    Sleep(1500);
    *counting = process.PrivateBytes();
    const DWORD start = GetTickCount();
    RestSearch search = {process.Id(), false, false};
    double promptLastSeen = 0;
    bool promptSeen = false;
    while (!search.found && GetTickCount() - start < 60000) {
        Sleep(promptSeen ? 1 : 20);
        search.prompt = false;
        EnumWindows(FindRestWindow, reinterpret_cast<LPARAM>(&search));
        if (search.prompt) {
            promptSeen = true;
            promptLastSeen = Now();
        }
    }
    *restStart = search.found && promptSeen ? Now() - promptLastSeen : 0;
    Sleep(1000);
    *resting = process.PrivateBytes();
    WriteSetting(L"run", L"false");
    process.Terminate();
    return search.found;
}

void RestMemory(const BenchFolders &folders, double captureSeconds)
{
    // The test build of the daemon lies beside the product's folder.
    const std::wstring exe = folders.bin + L"\\..\\test-programs\\OrvaneVigil.exe";
    std::vector<double> counting, resting, starts;
    for (int i = 0; i < 3; ++i) {
        double c = 0, r = 0, t = 0;
        if (PrivateBytesCountingAndResting(exe, &c, &r, &t)) {
            counting.push_back(c);
            resting.push_back(r);
            if (t > 0)
                starts.push_back(t);
        }
    }
    const std::string figure = "daemon memory in a rest, " + ScreenName();
    if (resting.empty()) {
        PrintRow(figure, "no rest seen", "the same while counting", "", 0, "(reported)");
        return;
    }
    // The floor: the daemon counting, and one byte for each pixel of every monitor.
    double pixels = 0;
    RECT monitors[MAX_CAPTURED_MONITORS];
    const int count =
        std::min(MonitorRects(monitors, MAX_CAPTURED_MONITORS), MAX_CAPTURED_MONITORS);
    for (int i = 0; i < count; ++i)
        pixels +=
            double(monitors[i].right - monitors[i].left) * (monitors[i].bottom - monitors[i].top);
    const double r = Median(resting), c = Median(counting), floor = c + pixels;
    // The target is the rest over two monitors of 1920 x 1080. On one small monitor the part
    // that any window of the process costs under Wine (its X input method alone is 0.45 MB)
    // weighs more than the screen's byte a pixel, so that figure is reported beside it.
    const double ratio = floor > 0 ? r / floor : 0;
    PrintRow(figure, Megabytes(r), "counting + 1 byte a covered pixel", Megabytes(floor), ratio,
             GetSystemMetrics(SM_CMONITORS) > 1 ? Target("<= 1.2x", ratio, 1.2)
                                                : std::string("(reported)"));
    PrintRow("  the daemon while counting", Megabytes(c), "", "", 0, "(reported)");
    if (starts.empty())
        return;
    // The capture's share: the capture alone, measured in this process on the same screen.
    const double start = Median(starts);
    PrintRow("rest start, prompt out to rest shown, " + ScreenName(), Milliseconds(start),
             "of it the grey capture", Milliseconds(captureSeconds), captureSeconds / start,
             "(reported: capture's share)");
}

}  // namespace

int main(int argc, char **argv)
{
    const BenchFolders folders = FoldersFromCommandLine();
    if (argc > 3 && !std::strcmp(argv[3], "rest")) {
        const double captureSeconds = WholeCapture(folders);
        RestPaintCost();
        RestMemory(folders, captureSeconds);
        return 0;
    }
    PrintHeader();
    GreyConversion();
    const double captureSeconds = WholeCapture(folders);
    RestPaintCost();
    DaemonCpu();
    CallCheckCost();
    DaemonMemory(folders);
    RestMemory(folders, captureSeconds);
    return 0;
}
