// The daemon's windows end to end: the time-scaled OrvaneVigil.exe with an interval of one
// hour and a rest of one minute shows the prompt at the work area's bottom-right corner, a
// real click on "立即休息" brings the full-screen rest window over the grey desktop, Escape
// ends the rest, and switching the reminder off ends the daemon. Set ORVANE_DEMO_PAUSE_MS
// to hold each window on screen for a screenshot.
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "som/dpi_scale.h"
#include "som/som_resources.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/wait_until.h"
#include "tests/fixtures/x_input.h"
#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/image_table.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// The display scale the test runs at (its sandbox's LogPixels), which the daemon sees too.
const SomDpi &TestDpi()
{
    static const SomDpi dpi{SomSystemDpi()};
    return dpi;
}
int TestScale(int units)
{
    return TestDpi().Scale(units);
}

// The daemon's own picture `id` as it draws it at the test's scale, from its resources.
CSomBitmap &DaemonPicture(UINT id)
{
    static const HMODULE module =
        LoadLibraryExW((TestProgramsDir() + L"\\OrvaneVigil.exe").c_str(), nullptr,
                       LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    SomResourceInstance = module;
    return VigilImage(id).ForDpi(TestDpi().dpi);
}

// 0x00RRGGBB pixels of a cx x cy area, top-down, from the screen at (x, y) or from a picture
// drawn at its top-left corner.
std::vector<DWORD> AreaPixels(int cx, int cy, HDC from, int x, int y, CSomBitmap *picture)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, surface);
    if (picture)
        picture->DrawFrame(dc, -x, -y, 0);
    else
        BitBlt(dc, 0, 0, cx, cy, from, x, y, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD *>(bits),
                              static_cast<const DWORD *>(bits) + static_cast<size_t>(cx) * cy);
    for (DWORD &p : pixels)
        p &= 0x00FFFFFF;
    SelectObject(dc, previous);
    DeleteObject(surface);
    DeleteDC(dc);
    return pixels;
}

// The picture's alpha values, top-down (all 255 for a picture without alpha).
std::vector<BYTE> AlphaOf(CSomBitmap &picture)
{
    const int cx = picture.FrameWidth() * picture.FrameCount(), cy = picture.Height();
    std::vector<BYTE> alpha(static_cast<size_t>(cx) * cy, 255);
    if (!picture.HasAlpha())
        return alpha;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(alpha.size());
    HDC screen = GetDC(nullptr);
    const int got = GetDIBits(screen, static_cast<HBITMAP>(picture.Handle()), 0, cy, pixels.data(),
                              &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = got == cy ? static_cast<BYTE>(pixels[i] >> 24) : 0;
    return alpha;
}

// The part `part` (96-DPI units of the picture) of a window drawn at `origin` on the screen
// shows the daemon's picture `id` for the test's scale there, each channel within 2, wherever
// the picture is opaque.
::testing::AssertionResult ShowsPicture(POINT origin, UINT id, const RECT &part)
{
    const RECT area = TestDpi().Scale(part);
    const int cx = area.right - area.left, cy = area.bottom - area.top;
    CSomBitmap &picture = DaemonPicture(id);
    if (picture.FrameWidth() < area.right || picture.Height() < area.bottom)
        return ::testing::AssertionFailure() << "picture " << id << " is too small";
    const std::vector<DWORD> expected = AreaPixels(cx, cy, nullptr, area.left, area.top, &picture);
    HDC screen = GetDC(nullptr);
    const std::vector<DWORD> seen =
        AreaPixels(cx, cy, screen, origin.x + area.left, origin.y + area.top, nullptr);
    ReleaseDC(nullptr, screen);
    const std::vector<BYTE> alpha = AlphaOf(picture);
    int differ = 0;
    std::string first;
    for (size_t i = 0; i < seen.size(); ++i) {
        const int px = area.left + static_cast<int>(i) % cx,
                  py = area.top + static_cast<int>(i) / cx;
        if (alpha[static_cast<size_t>(py) * picture.FrameWidth() * picture.FrameCount() + px] !=
            255)
            continue;
        bool same = true;
        for (int shift : {0, 8, 16})
            same = same && std::abs(static_cast<int>((expected[i] >> shift) & 0xFF) -
                                    static_cast<int>((seen[i] >> shift) & 0xFF)) <= 2;
        if (!same && differ++ < 6)
            first += " (" + std::to_string(area.left + static_cast<int>(i) % cx) + "," +
                     std::to_string(area.top + static_cast<int>(i) / cx) + ") " +
                     std::to_string(expected[i]) + "/" + std::to_string(seen[i]);
    }
    if (differ == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ from picture " << id << first;
}

void PauseForScreenshot()
{
    wchar_t pause[16] = {};
    if (GetEnvironmentVariableW(L"ORVANE_DEMO_PAUSE_MS", pause, 16))
        PumpMessagesFor(static_cast<DWORD>(_wtoi(pause)));
}

// The prompt's picture at the test's scale.
const int kPromptCx = TestScale(322), kPromptCy = TestScale(202);

HWND WaitForPrompt(DWORD processId)
{
    return WaitForProcessWindow(processId, DAEMON_WINDOW_CLASS, IsDaemonPrompt, 60000);
}

// Clicks "立即休息", the 80 x 29 button at (232, 166) of the prompt, with the real pointer
// and waits for the rest window over the whole screen; null when none came.
HWND ClickRestNow(DWORD processId, HWND prompt)
{
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    MovePointerTo(rc.left + TestScale(232 + 40), rc.top + TestScale(166 + 14));
    PumpMessagesFor(150);
    ClickLeftButton();
    return WaitForProcessWindow(processId, DAEMON_WINDOW_CLASS, CoversTheScreen);
}

class DaemonWindows : public SettingsFileTest {
protected:
    CTimeScaledDaemon m_pace;
};

TEST_F(DaemonWindows, PromptThenRestWindowThenTheSwitchEndsTheDaemon)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    // What the user was looking at: stripes of known colours over all but the bottom row of
    // the screen (a window over all of it would count as a full-screen program, and the
    // prompt would be skipped).
    CKnownColourScreen desktop(GetSystemMetrics(SM_CYSCREEN) - 1);
    CLaunchedProgram vigil;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND prompt = WaitForPrompt(pid);
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    // 3600 steps of at least a millisecond each come first.
    EXPECT_GE(GetTickCount() - start, 3600u);
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    EXPECT_EQ(rc.right, work.right);
    EXPECT_EQ(rc.bottom, work.bottom);
    EXPECT_TRUE(GetWindowLongW(prompt, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Its picture for the scale where no element lies over it (the left part), and its
    // rounded shape at the scale.
    EXPECT_TRUE(Eventually([&] {
        return ShowsPicture(POINT{rc.left, rc.top}, 134, RECT{8, 8, 120, 165});
    }));
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(prompt, shape), ERROR);
    EXPECT_FALSE(PtInRegion(shape, 0, 0));
    EXPECT_FALSE(PtInRegion(shape, kPromptCx - 1, kPromptCy - 1));
    EXPECT_TRUE(PtInRegion(shape, kPromptCx - 1, kPromptCy / 2));
    EXPECT_TRUE(PtInRegion(shape, kPromptCx / 2, kPromptCy - 1));
    DeleteObject(shape);
    PauseForScreenshot();

    HWND rest = ClickRestNow(pid, prompt);
    ASSERT_NE(rest, nullptr) << "no rest window after the click";
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(WaitUntil([&] { return !(IsWindow(prompt) && IsWindowVisible(prompt)); }))
        << "the prompt is still shown";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == rest; }));
    // Outside the centre panel the screen is the grey copy of the stripes. Where the prompt
    // stood, the copy holds whatever the stripes' window had repainted by the time the
    // daemon took it, which on a loaded machine can still be the prompt: those points are
    // left out.
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(Eventually([&]() -> ::testing::AssertionResult {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (int i = 0; i < KnownColourCount; ++i) {
            const BYTE grey = KnownColours[i].grey;
            const int x = CKnownColourScreen::StripeCentre(i);
            for (int y : {5, cy - 5}) {
                if (PtInRect(&rc, POINT{x, y}))
                    continue;
                const COLORREF seen = GetPixel(screen, x, y);
                if (seen != RGB(grey, grey, grey))
                    result = ::testing::AssertionFailure()
                             << KnownColours[i].name << " at y " << y << " is RGB("
                             << int(GetRValue(seen)) << ", " << int(GetGValue(seen)) << ", "
                             << int(GetBValue(seen)) << "), not grey " << int(grey);
            }
        }
        return result;
    }));
    ReleaseDC(nullptr, screen);
    // The panel in the middle is the daemon's panel picture for the scale (its left strip,
    // under no element) over the grey copy in the screen's own pixels.
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const POINT panel = {cx / 2 - TestScale(322) / 2, cy / 2 - TestScale(202) / 2};
    EXPECT_TRUE(Eventually([&] { return ShowsPicture(panel, 130, RECT{0, 0, 60, 202}); }));
    PauseForScreenshot();

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !(IsWindow(rest) && IsWindowVisible(rest)); }))
        << "Escape did not end the rest";

    // The next interval has begun; the switch is polled at every step.
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(WAIT_DEADLINE_MS, &code));
    EXPECT_EQ(code, 0u);
}

// The exercise button gives way to its opposite in the same place ("开启眼保健操" shows the
// exercise and "关闭眼保健操" in its place, which brings the countdown back), so a user who
// clicks it twice without moving the mouse presses the second time on a button that no move
// reached. The X server's button events, with the pointer already in place; the state read
// as a screen reader reads it.
TEST_F(DaemonWindows, TheExerciseButtonTakesEveryClickOfAStillPointer)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());
    HWND prompt = WaitForPrompt(pid);
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    HWND rest = ClickRestNow(pid, prompt);
    ASSERT_NE(rest, nullptr) << "no rest window after the click";

    // Children of the rest window, in its list order.
    const LONG stop = 2, start = 7;
    CComApartment com;
    CAccessibleClient client(rest);
    ASSERT_TRUE(client);
    // The one of the pair that is shown, and whether it is hover.
    auto shows = [&](LONG child) {
        const LONG other = child == stop ? start : stop;
        const LONG state = client.State(child);
        return !(state & STATE_SYSTEM_INVISIBLE) && (state & STATE_SYSTEM_HOTTRACKED) &&
               (client.State(other) & STATE_SYSTEM_INVISIBLE);
    };
    const RECT place = client.Location(start);
    const int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
    ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y)));
    ASSERT_TRUE(WaitUntil([&] { return shows(start); }, 3000)) << "no hover after the move";

    for (LONG next : {stop, start, stop}) {
        SCOPED_TRACE(next == stop ? "exercise started" : "exercise stopped");
        ASSERT_TRUE(RunXdotool(L"click 1"));
        EXPECT_TRUE(WaitUntil([&] { return shows(next); }, 3000)) << "not shown with hover";
        EXPECT_EQ(client.Name(next), next == stop ? L"关闭眼保健操" : L"开启眼保健操");
    }
    EXPECT_TRUE(IsWindow(rest) && IsWindowVisible(rest)) << "the rest ended early";

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(rest) || !IsWindowVisible(rest); }, 3000));
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(5000));
}

}  // namespace
