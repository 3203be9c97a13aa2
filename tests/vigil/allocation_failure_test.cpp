// The daemon's worker when memory runs out: the grey desktop capture and the settings link
// of the rest window give their failure results instead of throwing out of the worker
// thread, which would end the daemon without a word, and a failed capture still gives a rest
// window the user sees. This program replaces the global allocation functions, so that a
// test can make allocations fail. It runs on one monitor and on two.
#include "tests/vigil/dialog_test_script.h"
#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/full_screen_dialog.h"
#include "vigil/grey_snapshot.h"
#include "vigil/monitor_list.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// While set, every allocation of at least this many bytes fails.
size_t g_failFrom = SIZE_MAX;

// Makes allocations of `bytes` or more fail for its lifetime.
class CFailingAllocations {
public:
    explicit CFailingAllocations(size_t bytes) { g_failFrom = bytes; }
    ~CFailingAllocations() { g_failFrom = SIZE_MAX; }
};

void *Allocate(size_t size)
{
    return size >= g_failFrom ? nullptr : std::malloc(size ? size : 1);
}

}  // namespace

void *operator new(size_t size)
{
    if (void *p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](size_t size)
{
    return operator new(size);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return Allocate(size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return Allocate(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

namespace {

// The worker holds the snapshot slot that the capture fills; its scheduler never runs.
class CIdleEnvironment : public IRestEnvironment {
public:
    void Sleep(DWORD) override {}
    bool IsFullScreenAppInFront() override { return false; }
    INT_PTR RunPrompt(int) override { return 1; }
    void RunRest(HBITMAP &, int) override {}
};

TEST(CaptureWithoutMemory, NoLargeAllocationIsNeededForTheGreySnapshot)
{
    CIdleEnvironment environment;
    CViridel worker(environment);
    CKnownColourScreen screen;
    CGreySnapshot *snapshot = nullptr;
    int result = -9;
    {
        // Far below the screen's size: a buffer of the screen's pixels cannot be had.
        CFailingAllocations fail(64 * 1024);
        result = CaptureGreyDesktop(worker.SnapshotSlot(), &snapshot);
    }
    ASSERT_EQ(result, 0);
    ASSERT_NE(snapshot, nullptr);
    const std::vector<CMonitorArea> monitors = GetMonitorList();
    ASSERT_EQ(snapshot->Count(), monitors.size()) << "one picture per monitor";
    for (size_t i = 0; i < monitors.size(); ++i)
        EXPECT_TRUE(EqualRect(&snapshot->Area(i), &monitors[i].rcMonitor)) << "monitor " << i;
    const BgraPixel p = ReadPixel(snapshot->Picture(0), CKnownColourScreen::StripeCentre(0), 1);
    EXPECT_EQ(p.r, KnownColours[0].grey) << KnownColours[0].name;
    delete snapshot;
}

TEST(CaptureWithoutMemory, NoMemoryForTheSnapshotFailsAndLeavesTheGreyBitmapToTheWorker)
{
    HBITMAP grey = nullptr;
    {
        CIdleEnvironment environment;
        CViridel worker(environment);
        CGreySnapshot *snapshot = reinterpret_cast<CGreySnapshot *>(1);
        int result = -9;
        {
            CFailingAllocations fail(1);
            result = CaptureGreyDesktop(worker.SnapshotSlot(), &snapshot);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(snapshot, nullptr);
        grey = worker.SnapshotSlot();
        EXPECT_EQ(GetObjectType(grey), DWORD(OBJ_BITMAP)) << "the grey bitmap is not in the slot";
    }
    EXPECT_EQ(GetObjectType(grey), 0u) << "the worker did not release what its slot held";
}

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

// The rest as the worker runs it, with the capture short of memory: every monitor covered
// when the capture holds, and otherwise the rest window at its template's size on the
// primary, shown; never a window of no size, and never a cover without a grey copy.
TEST(RestWindowWithoutMemory, FailedCaptureGivesTheTemplateSizeOnThePrimary)
{
    const std::vector<CMonitorArea> monitors = GetMonitorList();
    // What the capture allocates on the heap: the snapshot, then its list of pictures, which
    // grows to two entries (40 bytes) for a second monitor.
    const struct {
        const char *name;
        size_t failFrom;
        bool fails;
    } cases[] = {
        {"no memory at all", 1, true},
        {"no memory for a second monitor's picture", 40, monitors.size() > 1},
        {"memory enough", SIZE_MAX, false},
    };
    for (const auto &c : cases) {
        CIdleEnvironment environment;
        CViridel worker(environment);
        CGreySnapshot *snapshot = nullptr;
        int result = -9;
        {
            CFailingAllocations fail(c.failFrom);
            result = CaptureGreyDesktop(worker.SnapshotSlot(), &snapshot);
        }
        EXPECT_EQ(result, c.fails ? -1 : 0) << c.name;
        EXPECT_EQ(snapshot == nullptr, c.fails) << c.name;

        CFullScreenDialog rest(snapshot, 5);
        RECT window = {}, mapped = {0, 0, 187, 98};
        bool visible = false;
        size_t covers = 0;
        CDialogScript script;
        script.Then(300, [&] {
            window = WindowRect(rest.m_hWnd);
            MapDialogRect(rest.m_hWnd, &mapped);
            visible = IsWindowVisible(rest.m_hWnd) != 0;
            covers = rest.CoverWindows().size();
            PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        script.Start();
        EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL) << c.name;
        script.Stop();
        delete snapshot;

        EXPECT_TRUE(visible) << c.name;
        const RECT &primary = monitors.front().rcMonitor;
        if (c.fails) {
            const RECT expected = {primary.left, primary.top, primary.left + mapped.right,
                                   primary.top + mapped.bottom};
            EXPECT_TRUE(EqualRect(&window, &expected))
                << c.name << ": (" << window.left << ", " << window.top << ")-(" << window.right
                << ", " << window.bottom << ")";
            EXPECT_EQ(covers, 0u) << c.name;
        } else {
            EXPECT_TRUE(EqualRect(&window, &primary)) << c.name;
            EXPECT_EQ(covers, monitors.size() - 1) << c.name;
        }
    }
}

TEST(RestWindowWithoutMemory, SettingsLinkOpensNothingAndTheRestGoesOn)
{
    CFullScreenDialog rest(nullptr, 5);
    bool flagSet = false, noSettingsWindow = false, restOpen = false;
    CDialogScript script;
    script.Then(300, [&] {
        {
            CFailingAllocations fail(1);
            rest.SendMessage(WM_COMMAND, MAKEWPARAM(CFullScreenDialog::ID_SETTINGS, 0), 0);
        }
        // A settings window that could not be made leaves the flag set until the rest ends.
        flagSet = rest.IsSettingsOpen();
        noSettingsWindow =
            rest.SettingDlg() == nullptr && !FindWindowW(L"OrvaneViridelSetting", nullptr);
        restOpen = IsWindowVisible(rest.m_hWnd) != 0;
        PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();
    EXPECT_TRUE(flagSet);
    EXPECT_TRUE(noSettingsWindow);
    EXPECT_TRUE(restOpen);
}

}  // namespace
