// The eye-care program's figures: a full paint of its main window against one blit of the
// window's background, a hover repaint and a press of one switch against a blit of the
// switch's rectangle, its start-up against a minimal program that opens one window, and the
// decoding of every image of both programs against inflating their image data with zlib alone.
//   bench_viridel BIN_FOLDER BENCH_FOLDER
#include "bench/bench_table.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "som/dpi_scale.h"
#include "viridel/image_table.h"
#include "viridel/main_wnd.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kRepetitions = 9;
// The display scale of the prefix the benchmark runs in (LogPixels), which the window is
// drawn for, and the window's size at it.
const SomDpi kDpi{SomSystemDpi()};
const int MAIN_CX = kDpi.Scale(582), MAIN_CY = kDpi.Scale(382);

// A memory DC with a 32-bit DIB of its own.
class CMemorySurface {
public:
    CMemorySurface(int cx, int cy)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
        void *bits = nullptr;
        m_hdc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_previous = SelectObject(m_hdc, m_bitmap);
    }
    ~CMemorySurface()
    {
        SelectObject(m_hdc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_hdc);
    }
    HDC Dc() const { return m_hdc; }

private:
    HDC m_hdc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
};

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Painting()
{
    CMainWnd window;
    if (!window.Create(nullptr)) {
        std::printf("main window: could not be created\n");
        return;
    }
    window.ShowWindow(SW_SHOWNOACTIVATE);
    window.UpdateWindow();
    Pump();

    CMemorySurface target(MAIN_CX, MAIN_CY), background(MAIN_CX, MAIN_CY);
    CSomBitmap &backgroundImage = ViridelImage(130).ForDpi(kDpi.dpi);
    backgroundImage.DrawFrame(background.Dc(), 0, 0, 0);
    const int rounds = 50;
    const double paint =
        MedianSeconds(kRepetitions,
                      [&] {
                          for (int i = 0; i < rounds; ++i)
                              window.SendMessage(WM_PRINTCLIENT,
                                                 reinterpret_cast<WPARAM>(target.Dc()), PRF_CLIENT);
                      }) /
        rounds;
    // The background as the window draws it, its picture at its own size, and as a plain
    // copy of the same pixels.
    const double blit = MedianSeconds(kRepetitions,
                                      [&] {
                                          for (int i = 0; i < rounds; ++i)
                                              backgroundImage.DrawFrame(target.Dc(), 0, 0, 0);
                                          GdiFlush();
                                      }) /
                        rounds;
    const double copy = MedianSeconds(kRepetitions,
                                      [&] {
                                          for (int i = 0; i < rounds; ++i)
                                              BitBlt(target.Dc(), 0, 0, MAIN_CX, MAIN_CY,
                                                     background.Dc(), 0, 0, SRCCOPY);
                                          GdiFlush();
                                      }) /
                        rounds;
    PrintRow("main window, full paint (WM_PRINTCLIENT)", Milliseconds(paint),
             "one blit of its background picture", Milliseconds(blit), paint / blit,
             Target("<= 1.5x", paint / blit, 1.5));
    PrintRow("", "", "  a plain copy of its pixels", Milliseconds(copy), paint / copy, "");

    // The colour switch as the window shows it while the mode is off, and a point of the
    // window that no element covers.
    CSomBitmap &switchImage = ViridelImage(144).ForDpi(kDpi.dpi);
    const int sx = kDpi.Scale(136), sy = kDpi.Scale(45), scx = switchImage.FrameWidth(),
              scy = switchImage.Height();
    const LPARAM onSwitch = MAKELPARAM(sx + scx / 2, sy + scy / 2);
    const LPARAM offSwitch = MAKELPARAM(MAIN_CX - kDpi.Scale(4), MAIN_CY - kDpi.Scale(30));
    const double hover = MedianSeconds(kRepetitions,
                                       [&] {
                                           for (int i = 0; i < rounds; ++i) {
                                               window.SendMessage(WM_MOUSEMOVE, 0, onSwitch);
                                               window.SendMessage(WM_MOUSEMOVE, 0, offSwitch);
                                           }
                                           GdiFlush();
                                       }) /
                         (2 * rounds);
    const double elementBlit =
        MedianSeconds(kRepetitions,
                      [&] {
                          for (int i = 0; i < 2 * rounds; ++i) {
                              HDC hdc = GetDC(window.m_hWnd);
                              BitBlt(hdc, sx, sy, scx, scy, background.Dc(), sx, sy, SRCCOPY);
                              ReleaseDC(window.m_hWnd, hdc);
                          }
                          GdiFlush();
                      }) /
        (2 * rounds);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    char figure[64];
    std::snprintf(figure, sizeof figure, "  hover repaint of one switch (%d x %d)", scx, scy);
    PrintRow(figure, Milliseconds(hover), "a blit of its rectangle", Milliseconds(elementBlit),
             hover / elementBlit, Target("<= 3x", hover / elementBlit, 3));

    // The switch held down (the capture taken once, outside the measure) while the pointer
    // goes off it and back on: each move repaints it between its normal and its pressed
    // look. Released off the switch at the end, so the mode is not switched.
    window.SendMessage(WM_MOUSEMOVE, 0, onSwitch);
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onSwitch);
    const double press =
        MedianSeconds(kRepetitions,
                      [&] {
                          for (int i = 0; i < rounds; ++i) {
                              window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, offSwitch);
                              window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, onSwitch);
                          }
                          GdiFlush();
                      }) /
        (2 * rounds);
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, offSwitch);
    window.SendMessage(WM_LBUTTONUP, 0, offSwitch);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PrintRow("  press repaint, held down, pointer off and on", Milliseconds(press),
             "a blit of its rectangle", Milliseconds(elementBlit), press / elementBlit,
             Target("<= 3x", press / elementBlit, 3));
    window.DestroyWindow();
    Pump();
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND hWnd, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    if (owner == search->processId && IsWindowVisible(hWnd)) {
        search->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window of a process.
HWND WindowOf(DWORD processId)
{
    WindowSearch search = {processId, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ULONGLONG Ticks(const FILETIME &time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Seconds from the process's start to the end of its first paint: the moment its thread
// first waits for input with nothing, not even a paint, left to do. `settle` keeps the
// program open that much longer, for the work it does after its first paint; `idleAt`, if
// given, gets that moment in milliseconds since the system created the process.
double StartUp(const std::wstring &exe, const std::wstring &arguments,
               const std::vector<std::wstring> &environment = {}, DWORD settle = 0,
               double *idleAt = nullptr)
{
    CBenchProcess process;
    const double start = Now();
    if (!process.Start(exe, arguments, environment))
        return 0;
    if (WaitForInputIdle(process.Handle(), 15000) != 0)
        return 0;
    const double seconds = Now() - start;
    FILETIME now, created, exited, kernel, user;
    GetSystemTimePreciseAsFileTime(&now);
    if (idleAt && GetProcessTimes(process.Handle(), &created, &exited, &kernel, &user))
        *idleAt = static_cast<double>(Ticks(now) - Ticks(created)) / 10000.0;
    if (settle)
        Sleep(settle);
    if (HWND window = WindowOf(process.Id()))
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Handle(), 5000) != WAIT_OBJECT_0)
        process.Terminate();
    return seconds;
}

// The step that ends when the program first waits for input, which the bench sees.
const char kFirstPaintStep[] = "first paint, to the first wait for input";

// One step of the timed build's start-up, over its runs: when it ended (milliseconds since
// the process was created) and how many pictures had been decoded by then.
struct StartupStep {
    std::string name;
    std::vector<double> endedAt, decoded;
};

// Adds one run's step file to `steps`: a line a step, "milliseconds<TAB>pictures<TAB>step",
// the picture count empty where it is not known.
void ReadStepFile(const std::wstring &path, std::vector<StartupStep> &steps)
{
    FILE *file = _wfopen(path.c_str(), L"r");
    if (!file)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t tab1 = text.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        const std::string name = text.substr(tab2 + 1);
        const std::string pictures = text.substr(tab1 + 1, tab2 - tab1 - 1);
        auto step = std::find_if(steps.begin(), steps.end(),
                                 [&](const StartupStep &s) { return s.name == name; });
        if (step == steps.end())
            step = steps.insert(steps.end(), StartupStep{name, {}, {}});
        step->endedAt.push_back(std::atof(text.c_str()));
        if (!pictures.empty())
            step->decoded.push_back(std::atof(pictures.c_str()));
    }
    std::fclose(file);
}

// The timed build's steps, each by the median of its end over the runs, in that order, with
// the time since the step before.
void PrintStartupSteps(std::vector<StartupStep> steps, int runs, double minimalIdleAt)
{
    if (steps.empty()) {
        std::printf("  its steps: not measured (the timed build wrote none)\n");
        return;
    }
    std::sort(steps.begin(), steps.end(), [](const StartupStep &a, const StartupStep &b) {
        return Median(a.endedAt) < Median(b.endedAt);
    });
    std::printf("  its steps in the timed build, median of %d runs (the steps after the first\n"
                "  paint are what the program does once the window is shown):\n",
                runs);
    double before = 0;
    for (const StartupStep &step : steps) {
        const double at = Median(step.endedAt);
        char since[32], end[64];
        std::snprintf(since, sizeof since, "+%.1f ms", at - before);
        if (step.decoded.empty())
            std::snprintf(end, sizeof end, "ends at %.1f ms", at);
        else
            std::snprintf(end, sizeof end, "ends at %.1f ms, %.0f pictures decoded", at,
                          Median(step.decoded));
        PrintRow("    " + step.name, since, end, "", 0, "");
        before = at;
    }
    char end[64];
    std::snprintf(end, sizeof end, "ends at %.1f ms", minimalIdleAt);
    PrintRow("    the minimal program's first wait for input", "", end, "", 0, "");
}

void StartUps(const BenchFolders &folders)
{
    // As a user who set the reminder's times once and never switched anything on has it:
    // start-up reads "viridelmode" and "run", which the file lacks, and must not wait for
    // them.
    WriteSetting(L"interval", L"2");
    WriteSetting(L"resttime", L"5");
    // Fifteen interleaved runs: a shared machine's load drifts by more than the start-up's
    // own margin, and nine left the median of a row on its target wander either side of it.
    const int runs = 15;
    const std::wstring shipped = folders.release + L"\\OrvaneViridel.exe";
    const bool haveRelease =
        !folders.release.empty() && GetFileAttributesW(shipped.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::vector<double> ours, released, minimal, minimalIdleAt;
    // One start of each, not counted: the first programs after the prefix's server started
    // share the machine with the services it starts, and load what none started later does.
    StartUp(folders.bin + L"\\OrvaneViridel.exe", L"");
    if (haveRelease)
        StartUp(shipped, L"");
    StartUp(folders.bench + L"\\bench_reference.exe", L"window");
    for (int i = 0; i < runs; ++i) {
        ours.push_back(StartUp(folders.bin + L"\\OrvaneViridel.exe", L""));
        if (haveRelease)
            released.push_back(StartUp(shipped, L""));
        double idleAt = 0;
        minimal.push_back(
            StartUp(folders.bench + L"\\bench_reference.exe", L"window", {}, 0, &idleAt));
        minimalIdleAt.push_back(idleAt);
    }
    const double o = Median(ours), m = Median(minimal);
    if (haveRelease) {
        const double r = Median(released);
        PrintRow("start-up to the end of the first paint", Milliseconds(r),
                 "minimal program with one window", Milliseconds(m), m > 0 ? r / m : 0,
                 Target("<= 1.2x", m > 0 ? r / m : 0, 1.2));
        // Each run's own ratio, beside the minimal program started right after it: the
        // machine's load drifts from run to run, and a run's pair shares its moment.
        std::vector<double> pairs;
        for (size_t i = 0; i < released.size() && i < minimal.size(); ++i) {
            if (released[i] > 0 && minimal[i] > 0)
                pairs.push_back(released[i] / minimal[i]);
        }
        if (!pairs.empty()) {
            std::sort(pairs.begin(), pairs.end());
            char spread[64];
            std::snprintf(spread, sizeof spread, "%.2fx to %.2fx", pairs.front(), pairs.back());
            PrintRow("  the same, median of each run's own ratio", "", spread, "", Median(pairs),
                     "(reported)");
        }
        PrintRow("  the same, this build's program with debug info", Milliseconds(o),
                 "minimal program with one window", Milliseconds(m), m > 0 ? o / m : 0,
                 "(reported)");
    } else {
        PrintRow("start-up to the end of the first paint (not as shipped: no make release)",
                 Milliseconds(o), "minimal program with one window", Milliseconds(m),
                 m > 0 ? o / m : 0, Target("<= 1.2x", m > 0 ? o / m : 0, 1.2));
    }

    // The same start in the timed build, which writes when each of its steps ended; it stays
    // open a while for the steps after the first paint.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring stepFile = std::wstring(temp) + L"orvane_startup_steps.txt";
    std::vector<StartupStep> steps;
    for (int i = 0; i < runs; ++i) {
        DeleteFileW(stepFile.c_str());
        double idleAt = 0;
        if (StartUp(folders.bench + L"\\OrvaneViridelSteps.exe", L"",
                    {L"ORVANE_STARTUP_STEPS_FILE=" + stepFile}, 500, &idleAt) <= 0)
            continue;
        FILE *file = _wfopen(stepFile.c_str(), L"a");
        if (file) {
            std::fprintf(file, "%.3f\t\t%s\n", idleAt, kFirstPaintStep);
            std::fclose(file);
        }
        ReadStepFile(stepFile, steps);
    }
    DeleteFileW(stepFile.c_str());
    PrintStartupSteps(steps, runs, Median(minimalIdleAt));
}

BOOL CALLBACK CollectImage(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    auto *images = reinterpret_cast<std::vector<std::vector<BYTE>> *>(param);
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE *data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    if (data)
        images->emplace_back(data, data + SizeofResource(module, found));
    return TRUE;
}

// The "PNG" resources of one program file.
void CollectImages(const std::wstring &exe, std::vector<std::vector<BYTE>> &images)
{
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return;
    EnumResourceNamesW(module, L"PNG", CollectImage, reinterpret_cast<LONG_PTR>(&images));
    FreeLibrary(module);
}

// The concatenated IDAT data of a PNG file.
std::vector<BYTE> ImageData(const std::vector<BYTE> &png)
{
    std::vector<BYTE> data;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length =
            size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (length > png.size() - at - 12)
            break;
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return data;
}

void InflateAll(const std::vector<std::vector<BYTE>> &streams)
{
    static BYTE out[1 << 16];
    for (const std::vector<BYTE> &stream : streams) {
        z_stream z = {};
        inflateInit(&z);
        z.next_in = const_cast<BYTE *>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        int status = Z_OK;
        while (status == Z_OK) {
            z.next_out = out;
            z.avail_out = sizeof out;
            status = inflate(&z, Z_NO_FLUSH);
        }
        inflateEnd(&z);
    }
}

void Decoding(const BenchFolders &folders)
{
    std::vector<std::vector<BYTE>> images;
    CollectImages(folders.bin + L"\\OrvaneViridel.exe", images);
    CollectImages(folders.bin + L"\\OrvaneVigil.exe", images);
    std::vector<std::vector<BYTE>> streams;
    for (const auto &png : images)
        streams.push_back(ImageData(png));
    const double decode = MedianSeconds(kRepetitions, [&] {
        for (const auto &png : images)
            DeleteObject(SomDecodePng(png.data(), png.size()));
    });
    const double inflate = MedianSeconds(kRepetitions, [&] { InflateAll(streams); });
    char figure[64];
    std::snprintf(figure, sizeof figure, "decoding every image of both tables (%u)",
                  unsigned(images.size()));
    PrintRow(figure, Milliseconds(decode), "zlib inflating their image data", Milliseconds(inflate),
             inflate > 0 ? decode / inflate : 0, "(reported)");
}

}  // namespace

int main()
{
    const BenchFolders folders = FoldersFromCommandLine();
    // At another scale than 100 % only what the scale changes: start-up and painting.
    if (!kDpi.IsBase())
        std::printf("at %d %% (LogPixels %u):\n", kDpi.Percent(), kDpi.dpi);
    StartUps(folders);
    Painting();
    if (kDpi.IsBase())
        Decoding(folders);
    return 0;
}
