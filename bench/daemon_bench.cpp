// The daemon's figures: the grey conversion of a screen against a plain copy of its pixels,
// the cost of counting an hour of one-second steps against a program that only sleeps in
// such steps, and the daemon's private memory while it counts against a minimal program that
// sleeps.
//   bench_vigil BIN_FOLDER BENCH_FOLDER
#include "bench/bench_table.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/rest_environment.h"
#include "vigil/viridel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int kRepetitions = 9;

// The grey conversion as the daemon first did it, three double products per pixel, kept
// here to show what the table of weights saves.
void GreyPixelsWithDoubles(BYTE *pixels, size_t count)
{
    for (size_t i = 0; i < count * 4; i += 4) {
        const BYTE b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
        const BYTE value =
            static_cast<BYTE>(static_cast<int>(0.299 * r) + static_cast<int>(0.587 * g) +
                              static_cast<int>(0.114 * b));
        pixels[i] = pixels[i + 1] = pixels[i + 2] = value;
        pixels[i + 3] = 255;
    }
}

void GreyConversion()
{
    const int w = 1920, h = 1080;
    const size_t bytes = size_t(w) * h * 4;
    std::vector<BYTE> source(bytes), work(bytes), copy(bytes);
    std::mt19937 random(7);
    for (BYTE &b : source)
        b = static_cast<BYTE>(random());

    const double copySeconds =
        MedianSeconds(kRepetitions * 3, [&] { std::memcpy(copy.data(), source.data(), bytes); });
    auto timed = [&](void (*convert)(BYTE *, size_t)) {
        std::vector<double> times;
        for (int i = 0; i < kRepetitions * 3; ++i) {
            std::memcpy(work.data(), source.data(), bytes);
            const double start = Now();
            convert(work.data(), size_t(w) * h);
            times.push_back(Now() - start);
        }
        return Median(times);
    };
    const double pixelSeconds = timed(MakeGreyPixels);
    const double doubleSeconds = timed(GreyPixelsWithDoubles);
    PrintRow("grey conversion, per pixel, 1920 x 1080", Milliseconds(pixelSeconds),
             "plain copy of the pixels", Milliseconds(copySeconds), pixelSeconds / copySeconds,
             Target("<= 2x", pixelSeconds / copySeconds, 2));
    PrintRow("  the same with three double products", Milliseconds(doubleSeconds),
             "plain copy of the pixels", Milliseconds(copySeconds), doubleSeconds / copySeconds,
             "(the earlier code)");
}

// The worker is only a holder of its snapshot slot here.
class CIdleEnvironment : public IRestEnvironment {
public:
    void Sleep(DWORD) override {}
    bool IsFullScreenAppInFront() override { return false; }
    INT_PTR RunPrompt(int) override { return 1; }
    void RunRest(CViridel &, int) override {}
};

void WholeCapture()
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const size_t bytes = size_t(w) * h * 4;
    std::vector<BYTE> source(bytes, 0x5A), copy(bytes);
    CIdleEnvironment environment;
    CViridel worker(environment);
    const double captureSeconds = MedianSeconds(kRepetitions, [&] {
        CSomBitmap *snapshot = nullptr;
        CaptureGreyDesktop(worker, &snapshot);
        delete snapshot;
    });
    const double copySeconds =
        MedianSeconds(kRepetitions * 3, [&] { std::memcpy(copy.data(), source.data(), bytes); });
    char figure[64];
    std::snprintf(figure, sizeof figure, "CaptureGreyDesktop, whole, %d x %d", w, h);
    PrintRow(figure, Milliseconds(captureSeconds), "plain copy of the pixels",
             Milliseconds(copySeconds), captureSeconds / copySeconds, "(reported)");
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

double ThreadCpuSeconds()
{
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto seconds = [](const FILETIME &t) {
        return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// CPU seconds of one hour of the scheduler's steps, run on this thread; `steps` receives the
// steps it counted, 3600 when the switch turned off in the last of them was seen at once.
double SchedulerHour(bool readEveryStep, int *steps)
{
    WriteSetting(L"run", L"true");
    WriteSetting(L"interval", L"2");
    WriteSetting(L"resttime", L"5");
    CHourOfStepsEnvironment environment(readEveryStep);
    const double start = ThreadCpuSeconds();
    (new CViridel(environment))->Run();  // deletes itself
    const double cpu = ThreadCpuSeconds() - start;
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
    std::vector<double> daemon, minimal;
    for (int i = 0; i < 3; ++i) {
        daemon.push_back(
            PrivateBytesAfterStart(folders.bin + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
        minimal.push_back(
            PrivateBytesAfterStart(folders.bench + L"\\bench_reference.exe", L"sleep"));
    }
    WriteSetting(L"run", L"false");
    const double d = Median(daemon), m = Median(minimal);
    PrintRow("daemon private memory while counting", Megabytes(d), "minimal program that sleeps",
             Megabytes(m), m > 0 ? d / m : 0, Target("<= 1.5x", m > 0 ? d / m : 0, 1.5));
}

}  // namespace

int main()
{
    const BenchFolders folders = FoldersFromCommandLine();
    PrintHeader();
    GreyConversion();
    WholeCapture();
    DaemonCpu();
    DaemonMemory(folders);
    return 0;
}
