/*
 * Times code by the performance counter, formats the results as rows of a fixed-width table, and
 * runs other programs so their time or memory can be measured. Figures travel as plain doubles, in
 * seconds or bytes, until a formatter turns them into text for a row. Zero doubles as "no figure":
 * an empty sample or a failed memory query yields it, and the row and target code treat it so.
 */
#include "bench/bench_table.h"

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

double Now()
{
    // Queried once, on the first call; the frequency is fixed while the system runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianSeconds(int repetitions, const std::function<void()> &once)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const double start = Now();
        once();
        times.push_back(Now() - start);
    }
    return Median(times);
}

void PrintHeader()
{
    std::printf("%-46s %12s   %-34s %12s %8s   %s\n", "figure", "measured", "reference", "",
                "ratio", "target");
}

void PrintRow(const std::string &figure, const std::string &measured, const std::string &reference,
              const std::string &referenceFigure, double ratio, const std::string &target)
{
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2fx", ratio);
    // A ratio of 0 leaves its column blank.
    std::printf("%-46s %12s   %-34s %12s %8s   %s\n", figure.c_str(), measured.c_str(),
                reference.c_str(), referenceFigure.c_str(), ratio > 0 ? ratioText : "",
                target.c_str());
    std::fflush(stdout);
}

std::string Target(const std::string &text, double figure, double limit)
{
    // A figure of 0 counts as missed, so a failed measurement cannot pass as a very good one.
    return text + (figure > 0 && figure <= limit ? ": holds" : ": MISSED");
}

std::string Milliseconds(double seconds)
{
    char text[32];
    // Below 10 ms three decimals are kept: 0.0042 s gives "4.200 ms", 0.25 s gives "250.0 ms".
    if (seconds < 0.01)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000);
    else
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
    return text;
}

std::string Megabytes(double bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", bytes / (1024.0 * 1024.0));
    return text;
}

BenchFolders FoldersFromCommandLine()
{
    BenchFolders folders;
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count >= 3) {
        folders.bin = arguments[1];
        folders.bench = arguments[2];
        if (count >= 4)
            folders.release = arguments[3];
    }
    LocalFree(arguments);
    return folders;
}

CBenchProcess::~CBenchProcess()
{
    Terminate();
}

bool CBenchProcess::Start(const std::wstring &exe, const std::wstring &arguments,
                          const std::vector<std::wstring> &environment)
{
    std::wstring block;
    if (!environment.empty()) {
        LPWCH own = GetEnvironmentStringsW();
        // The block is a run of null-terminated strings closed by an empty one, where the loop
        // stops; append drops each terminator, so it is put back.
        for (LPWCH p = own; *p; p += wcslen(p) + 1)
            block.append(p).push_back(L'\0');
        FreeEnvironmentStringsW(own);
        for (const std::wstring &pair : environment)
            block.append(pair).push_back(L'\0');
        block.push_back(L'\0');
    }
    // CreateProcessW may write into its command line, hence a mutable string.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si = {sizeof si};
    return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                          environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                          environment.empty() ? nullptr : &block[0], nullptr, &si, &m_pi) != 0;
}

double CBenchProcess::PrivateBytes() const
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!m_pi.hProcess || !GetProcessMemoryInfo(m_pi.hProcess, &counters, sizeof counters))
        return 0;
    return double(counters.PagefileUsage);
}

void CBenchProcess::Terminate()
{
    if (m_pi.hProcess) {
        TerminateProcess(m_pi.hProcess, 0);
        // Termination is asynchronous, so wait up to five seconds for the process to be gone.
        WaitForSingleObject(m_pi.hProcess, 5000);
        CloseHandle(m_pi.hProcess);
        CloseHandle(m_pi.hThread);
    }
    // Cleared handles make a second call, such as the destructor's, do nothing.
    m_pi = {};
}
