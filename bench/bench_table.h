#pragma once
// What every benchmark program of ours shares: a clock, the median of repetitions, and the
// rows of the table that `make bench` prints, each figure beside the reference it is measured
// against in the same run.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Seconds on the performance counter.
double Now();
// Runs `once` `repetitions` times and gives the median of the seconds each run took.
double MedianSeconds(int repetitions, const std::function<void()> &once);
double Median(std::vector<double> values);

// One line of the table: what was measured and its figure, the reference and its figure, the
// ratio of the two, and the target the ratio is held to (empty: reported only).
void PrintRow(const std::string &figure, const std::string &measured, const std::string &reference,
              const std::string &referenceFigure, double ratio, const std::string &target);
void PrintHeader();
// The target column for a figure held to at most `limit` (a ratio or an absolute figure):
// the target's text followed by whether it holds.
std::string Target(const std::string &text, double figure, double limit);

std::string Milliseconds(double seconds);
std::string Megabytes(double bytes);

// The folders the bench is given on its command line: the build's bin folder and the
// folder of the benchmark programs (Windows paths).
struct BenchFolders {
    std::wstring bin, bench;
    // The programs as they ship (`make release`), when the command line names them.
    std::wstring release;
};
BenchFolders FoldersFromCommandLine();

// A program started for a measurement; terminated when the object goes if still running.
class CBenchProcess {
public:
    CBenchProcess() = default;
    ~CBenchProcess();
    CBenchProcess(const CBenchProcess &) = delete;
    CBenchProcess &operator=(const CBenchProcess &) = delete;

    // Starts `exe` with `arguments`; `environment` holds extra NAME=value pairs.
    bool Start(const std::wstring &exe, const std::wstring &arguments,
               const std::vector<std::wstring> &environment = {});
    HANDLE Handle() const { return m_pi.hProcess; }
    DWORD Id() const { return m_pi.dwProcessId; }
    // Private (anonymous, committed) bytes of the process.
    double PrivateBytes() const;
    void Terminate();

private:
    PROCESS_INFORMATION m_pi = {};
};
