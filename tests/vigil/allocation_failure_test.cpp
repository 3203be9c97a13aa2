// The daemon's worker when memory runs out: the grey desktop capture and the settings link
// of the rest window give their failure results instead of throwing out of the worker
// thread, which would end the daemon without a word. This program replaces the global
// allocation functions, so that a test can make allocations fail.
#include "som/bitmap.h"
#include "tests/vigil/dialog_test_script.h"
#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/full_screen_dialog.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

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

// The worker is only a holder of its snapshot slot here; its scheduler never runs.
class CIdleEnvironment : public IRestEnvironment {
public:
    void Sleep(DWORD) override {}
    bool IsFullScreenAppInFront() override { return false; }
    INT_PTR RunPrompt(int) override { return 1; }
    void RunRest(CViridel &, int) override {}
};

TEST(CaptureWithoutMemory, NoLargeAllocationIsNeededForTheGreySnapshot)
{
    CIdleEnvironment environment;
    CViridel worker(environment);
    CKnownColourScreen screen;
    CSomBitmap *snapshot = nullptr;
    int result = -9;
    {
        // Far below the screen's size: a buffer of the screen's pixels cannot be had.
        CFailingAllocations fail(64 * 1024);
        result = CaptureGreyDesktop(worker, &snapshot);
    }
    ASSERT_EQ(result, 0);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->FrameWidth(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(snapshot->Height(), GetSystemMetrics(SM_CYSCREEN));
    const BgraPixel p =
        ReadPixel(static_cast<HBITMAP>(snapshot->Handle()), CKnownColourScreen::StripeCentre(0), 1);
    EXPECT_EQ(p.r, KnownColours[0].grey) << KnownColours[0].name;
    EXPECT_EQ(p.a, 255);
    delete snapshot;
}

TEST(CaptureWithoutMemory, NoMemoryForTheWrapperFailsAndLeavesTheGreyBitmapToTheWorker)
{
    HBITMAP grey = nullptr;
    {
        CIdleEnvironment environment;
        CViridel worker(environment);
        CSomBitmap *snapshot = reinterpret_cast<CSomBitmap *>(1);
        int result = -9;
        {
            CFailingAllocations fail(1);
            result = CaptureGreyDesktop(worker, &snapshot);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(snapshot, nullptr);
        grey = worker.SnapshotSlot();
        EXPECT_EQ(GetObjectType(grey), DWORD(OBJ_BITMAP)) << "the grey bitmap is not in the slot";
    }
    EXPECT_EQ(GetObjectType(grey), 0u) << "the worker did not release what its slot held";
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
