// The settings window under Wine: opened as its owners open it, typed into with the real
// keyboard, clicked with the real pointer, reading and writing the prefix's settings file.
// The program it is built for (images, whom it tells, the open flag) comes from the linked
// flavour, so both programs' windows run the same cases.
#include "settings/setting_dlg.h"
#include "settings/settings_changed.h"
#include "som/bitmap.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/setting_dlg_flavour.h"
#include "tests/fixtures/settings_file.h"

#include <memory>
#include <string>

namespace {

// Where the pointer rests when a window is opened: the window appears at (210, 165).
const POINT OPEN_POINTER = {200, 150};
// Open adds the same 10 and 15 to the pointer position, so the offsets there and here must change
// together.
const POINT EXPECTED_ORIGIN = {OPEN_POINTER.x + 10, OPEN_POINTER.y + 15};

// Shared by all the listener windows, so the order of notifications across windows is kept. Cases
// that check it clear it first.
CCallLog g_log;

// A top-level window that logs the settings notifications it receives under its name.
LRESULT CALLBACK ListenerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_SETTINGS_CHANGED) {
        const char *name = reinterpret_cast<const char *>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        g_log.Add(std::string(name) + ".WM_SETTINGS_CHANGED");
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Creates a listener window, registering its class on first use. Only the pointer to name is
// stored in the window, so the string must outlive it; the callers pass literals.
HWND CreateListener(const wchar_t *className, const char *name, DWORD style, const RECT &rc)
{
    WNDCLASSW wc = {};
    // A class stays registered after its windows are destroyed, so later tests in the same process
    // find it here and skip the registration.
    if (!GetClassInfoW(GetModuleHandleW(nullptr), className, &wc)) {
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        // This grey is what the painting test finds outside the settings window's rounded corner.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = className;
        RegisterClassW(&wc);
    }
    HWND hWnd =
        CreateWindowExW(0, className, nullptr, style, rc.left, rc.top, rc.right - rc.left,
                        rc.bottom - rc.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(name));
    return hWnd;
}

std::wstring TextOf(HWND hWnd)
{
    // Room for 63 characters and the terminator; a longer text would be cut. The zero fill makes a
    // failed call give an empty string.
    wchar_t text[64] = {};
    GetWindowTextW(hWnd, text, 64);
    return text;
}

std::wstring Setting(const wchar_t *key)
{
    std::wstring value;
    // The result code is dropped because a missing key leaves value empty, which is what the
    // callers compare with.
    ReadSetting(key, value);
    return value;
}

class SettingDlgTest : public SettingsFileTest {
protected:
    // The base fixture is set up first and torn down last, so the windows live entirely within its
    // settings file arrangements.
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        g_log.Clear();
        // The window that opens the settings window (the main window or the rest window),
        // large enough to click beside the settings window.
        m_hWndOwner = CreateListener(L"OrvaneSettingOwnerStandIn", "owner", WS_POPUP | WS_VISIBLE,
                                     {0, 0, 600, 400});
        // The eye-care program's main window as the daemon looks for it.
        m_hWndMain = CreateListener(L"OrvaneViridel", "main", WS_POPUP, {0, 0, 10, 10});
        ASSERT_TRUE(m_hWndOwner && m_hWndMain);
        // The owner starts in the foreground, as it would be when a user opens the settings from
        // it.
        SetForegroundWindow(m_hWndOwner);
        PumpMessages(100);
    }
    void TearDown() override
    {
        // Many cases have already closed the window. It has to go before its owner, since Windows
        // destroys owned windows together with their owner, and its object is released only once
        // the window is gone.
        if (m_dlg && m_dlg->IsWindow())
            m_dlg->DestroyWindow();
        m_dlg.reset();
        DestroyWindow(m_hWndOwner);
        // The confirming test may have destroyed this window already.
        if (IsWindow(m_hWndMain))
            DestroyWindow(m_hWndMain);
        PumpMessages(50);
        SettingsFileTest::TearDown();
    }

    // Opens the window the way both owners do: the flag set, a new object, the position
    // from the pointer, the owner as parent, an empty rectangle and no title.
    void Open()
    {
        MovePointerTo(OPEN_POINTER.x, OPEN_POINTER.y);
        const SettingDlgFlavour &flavour = TestedFlavour();
        // Set even for a program without an open flag: ExpectClosed then checks that the value was
        // left alone.
        m_bOpen = true;
        // Replacing m_dlg deletes the object of the previous case, so a test that opens several
        // times has to close each window before the next Open.
        m_dlg = std::make_unique<CSettingDlg>(flavour.program,
                                              flavour.hasOpenFlag ? &m_bOpen : nullptr);
        POINT pt;
        GetCursorPos(&pt);
        // The position is handed over through the member, so it must be set before Create.
        m_dlg->m_ptPos = {pt.x + 10, pt.y + 15};
        RECT empty = {0, 0, 0, 0};
        ASSERT_NE(m_dlg->Create(m_hWndOwner, &empty), nullptr);
        PumpMessages(200);
    }

    // Gives the screen position of the centre of a client rectangle. It adds client coordinates to
    // the window's outer corner, which is right only while the window has no frame or caption. The
    // tick spans x 48 to 60, so in a window at 210 it is clicked at 264.
    POINT ScreenPointOf(const RECT &client)
    {
        RECT rc;
        GetWindowRect(*m_dlg, &rc);
        return {rc.left + (client.left + client.right) / 2,
                rc.top + (client.top + client.bottom) / 2};
    }
    void ClickAt(POINT screen)
    {
        MovePointerTo(screen.x, screen.y);
        ClickLeftButton();
        // Injected input arrives through the message queue, so nothing has reacted to the click
        // until messages have been pumped.
        PumpMessages(250);
    }
    void ClickElement(const CSomWnd &element) { ClickAt(ScreenPointOf(element.Rect())); }
    // Puts the focus into a field with a real click and selects its whole text.
    void FocusField(CMyEdit &edit)
    {
        RECT rc;
        GetWindowRect(edit, &rc);
        ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        // Done after the click because the click itself places the caret and drops the selection.
        // The range 0 to -1 selects everything, so the next typed character replaces the old text.
        edit.SendMessage(EM_SETSEL, 0, -1);
    }
    // Replaces the selected text of the focused field: typed text, or Backspace for none.
    void TypeOver(const wchar_t *text)
    {
        // Typing nothing would leave the selected text in place, so an empty text needs a key that
        // erases it.
        if (*text)
            TypeText(text);
        else
            PressKey(VK_BACK);
    }
    // The window is gone and, for the daemon, the owner's flag is cleared.
    void ExpectClosed(const std::string &context)
    {
        EXPECT_FALSE(m_dlg->IsWindow()) << context;
        EXPECT_EQ(m_dlg->m_hWnd, nullptr) << context;
        // With an open flag the expected value is false, cleared by the window. Without one, the
        // window was given no pointer and the true set by Open must remain.
        EXPECT_EQ(m_bOpen, !TestedFlavour().hasOpenFlag) << context;
    }

    HWND m_hWndOwner = nullptr;
    HWND m_hWndMain = nullptr;
    bool m_bOpen = false;
    std::unique_ptr<CSettingDlg> m_dlg;
};

// Checks what Create alone settles, before any input: place, size, styles, owner, focus and the
// window's shape.
TEST_F(SettingDlgTest, OpensBelowRightOfThePointerAsARoundedToolWindow)
{
    Open();
    RECT rc;
    GetWindowRect(*m_dlg, &rc);
    EXPECT_EQ(rc.left, EXPECTED_ORIGIN.x);
    EXPECT_EQ(rc.top, EXPECTED_ORIGIN.y);
    EXPECT_EQ(rc.right - rc.left, 140);
    EXPECT_EQ(rc.bottom - rc.top, 70);
    wchar_t className[64] = {};
    GetClassNameW(*m_dlg, className, 64);
    EXPECT_STREQ(className, L"OrvaneViridelSetting");
    // The whole style is compared, so one extra or missing bit fails. The extended style is
    // masked, so only the tool window bit matters there.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(*m_dlg, GWL_STYLE)), 0x86080000u | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(*m_dlg, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(*m_dlg, GW_OWNER), m_hWndOwner);

    // Active, with the interval field focused and both fields' texts selected.
    EXPECT_EQ(GetActiveWindow(), m_dlg->m_hWnd);
    EXPECT_EQ(GetFocus(), m_dlg->m_editInterval.m_hWnd);
    for (CMyEdit *edit : {&m_dlg->m_editInterval, &m_dlg->m_editRestTime}) {
        // Start values that cannot pass: if the message left them untouched, start would still be
        // 1.
        DWORD start = 1, end = 0;
        edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                          reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // The selection ends at the text's length, so for the default \"2\" the range is 0 to 1.
        EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(*edit)));
    }

    // GetWindowRgn copies into an existing region, so an empty one is made first. COMPLEXREGION
    // then shows that the shape is more than one rectangle.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(*m_dlg, shape), COMPLEXREGION);
    // The reference for a 140 by 70 window, with right and bottom one beyond the size and corner
    // ellipses 7 wide and high. It differs from the window's shape at the four points tested last.
    HRGN plain = CreateRoundRectRgn(0, 0, 141, 71, 7, 7);
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {0, 0, false}, {139, 0, false}, {0, 69, false},  {139, 69, false}, {70, 35, true},
        {3, 0, true},  {0, 35, true},   {139, 35, true}, {70, 69, true},
    };
    for (const auto &p : points)
        EXPECT_EQ(PtInRegion(shape, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    // The four pixels next to the corners are the round rectangle's, toggled.
    const POINT toggled[] = {{1, 1}, {138, 1}, {1, 68}, {138, 68}};
    for (const POINT &p : toggled)
        EXPECT_NE(PtInRegion(shape, p.x, p.y), PtInRegion(plain, p.x, p.y)) << p.x << "," << p.y;
    DeleteObject(plain);
    DeleteObject(shape);
}

// A missing or empty key shows the default, each field on its own: with only resttime=10 stored,
// the fields show 2 and 10. Stored texts are not reformatted, so 07 keeps its zero.
TEST_F(SettingDlgTest, FieldsShowTheSettingsFileOrTwoAndFive)
{
    const struct {
        const char *name;
        const wchar_t *interval;  // null: key absent
        const wchar_t *restTime;
        const wchar_t *shownInterval;
        const wchar_t *shownRestTime;
    } cases[] = {
        {"keys absent", nullptr, nullptr, L"2", L"5"},
        {"keys empty", L"", L"", L"2", L"5"},
        {"both values", L"3", L"45", L"3", L"45"},
        {"texts as stored", L"07", L"005", L"07", L"005"},
        {"only the rest time", nullptr, L"10", L"2", L"10"},
    };
    for (const auto &c : cases) {
        // The qualified call runs the base fixture's part alone, so the owner windows survive. The
        // cases rely on it to drop the settings of the case before; otherwise the last one would
        // find the interval 07.
        SettingsFileTest::TearDown();
        if (c.interval)
            WriteSetting(L"interval", c.interval);
        if (c.restTime)
            WriteSetting(L"resttime", c.restTime);
        Open();
        EXPECT_EQ(TextOf(m_dlg->m_editInterval), c.shownInterval) << c.name;
        EXPECT_EQ(TextOf(m_dlg->m_editRestTime), c.shownRestTime) << c.name;
        m_dlg->DestroyWindow();
    }
}

// Works on the defaults 2 and 5, which are selected when typing starts. A refused letter must not
// erase the selection, so \"a\" leaves 2, while in \"x9y\" the 9 alone replaces the 5.
TEST_F(SettingDlgTest, TypingTakesDigitsUpToEachFieldsLimit)
{
    const struct {
        const char *name;
        bool restTimeField;
        const wchar_t *typed;
        const wchar_t *shown;
    } cases[] = {
        {"interval digit", false, L"7", L"7"},
        {"interval takes one digit", false, L"42", L"4"},
        {"interval refuses a letter", false, L"a", L"2"},
        {"rest time takes two digits", true, L"123", L"12"},
        {"rest time refuses letters", true, L"x9y", L"9"},
        {"rest time leading zero", true, L"05", L"05"},
    };
    for (const auto &c : cases) {
        Open();
        CMyEdit &field = c.restTimeField ? m_dlg->m_editRestTime : m_dlg->m_editInterval;
        // The interval field already has the focus and a selected text after Open; the rest time
        // field has to be given both.
        if (c.restTimeField)
            FocusField(field);
        TypeText(c.typed);
        EXPECT_EQ(TextOf(field), c.shown) << c.name;
        m_dlg->DestroyWindow();
    }
}

// A context menu runs a modal menu loop, which dispatches this timer: it notes an open
// menu and ends it.
bool g_bMenuWasOpen = false;
void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    // #32768 is the window class Windows uses for menus, so this finds a context menu whichever
    // window opened it.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu && IsWindowVisible(menu)) {
        g_bMenuWasOpen = true;
        EndMenu();
    }
}

// Replaces the clipboard's content with text, and returns false if the clipboard cannot be opened
// or the text is not accepted.
bool PutTextOnClipboard(const wchar_t *text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // The terminator is part of the clipboard format: \"34\" takes three characters.
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Once accepted, the memory belongs to the system, so it is not freed here.
    bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    return placed;
}

// Clicks where the pointer already rests, as no movement is given. Press and release go in one
// call so that no other input can come between them.
void ClickRightButton()
{
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// FocusField leaves the 5 selected and the pointer over the field, so a paste that got through
// would replace the text and the right click lands on the field.
TEST_F(SettingDlgTest, PastingAndTheContextMenuDoNothing)
{
    Open();
    CMyEdit &field = m_dlg->m_editRestTime;
    FocusField(field);
    ASSERT_TRUE(PutTextOnClipboard(L"34"));
    PressKey('V', true);
    EXPECT_EQ(TextOf(field), L"5");

    g_bMenuWasOpen = false;
    // The timer must run before the click: if a menu opened, its modal loop would hold up
    // PumpMessages until something ended it. At 200 ms it can fire within the 600 ms pumped.
    UINT_PTR timer = SetTimer(nullptr, 0, 200, EndOpenMenu);
    ClickRightButton();
    PumpMessages(600);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(g_bMenuWasOpen);
    EXPECT_TRUE(IsWindowVisible(*m_dlg));
    EXPECT_EQ(TextOf(field), L"5");
}

// Saving needs both texts to be present and nonzero; one bad field keeps both keys unwritten. Each
// case ends with the window closed, whether or not anything was saved.
TEST_F(SettingDlgTest, ConfirmingSavesValidTextsAsTypedAndTellsTheMainWindow)
{
    const SettingDlgFlavour &flavour = TestedFlavour();
    const struct {
        const char *name;
        const wchar_t *interval;  // typed over the selection; empty: erased
        const wchar_t *restTime;
        bool mainWindowRuns;
        bool saved;
    } cases[] = {
        {"plain values", L"3", L"45", true, true},
        {"leading zero kept", L"1", L"05", true, true},
        {"no main window running", L"9", L"99", false, true},
        {"zero interval", L"0", L"5", true, false},
        {"zero rest time", L"4", L"00", true, false},
        {"empty interval", L"", L"5", true, false},
        {"empty rest time", L"4", L"", true, false},
    };
    for (const auto &c : cases) {
        // Clears what the previous case saved, so that a refused case can expect both keys to read
        // as empty.
        SettingsFileTest::TearDown();
        g_log.Clear();
        // The window is not created again, so the following cases run without it too. They save
        // nothing and expect no message; a case that expects one from the main window belongs
        // before this one.
        if (!c.mainWindowRuns)
            DestroyWindow(m_hWndMain);
        Open();
        // Goes to the interval field, which Open leaves focused with its text selected.
        TypeOver(c.interval);
        FocusField(m_dlg->m_editRestTime);
        TypeOver(c.restTime);
        ClickElement(m_dlg->m_txtOk);

        ExpectClosed(c.name);
        EXPECT_EQ(Setting(L"interval"), c.saved ? c.interval : L"") << c.name;
        EXPECT_EQ(Setting(L"resttime"), c.saved ? c.restTime : L"") << c.name;
        // Stays empty when nothing is saved. A program that notifies its owner does so even with
        // no main window; the other kind has nobody to tell in that case.
        CallSequence told;
        if (c.saved && flavour.program.listener == SettingDlgProgram::NOTIFY_OWNER)
            told = {{"owner.WM_SETTINGS_CHANGED"}};
        else if (c.saved && c.mainWindowRuns)
            told = {{"main.WM_SETTINGS_CHANGED"}};
        EXPECT_SEQUENCE(g_log, told, std::string(flavour.name) + ": " + c.name);
    }
}

// The expected log is empty and no settings file may appear, so the cases need no clearing of the
// file between them.
TEST_F(SettingDlgTest, CancellingOrClickingElsewhereClosesWithoutSaving)
{
    const struct {
        const char *name;
        bool clickOutside;
    } cases[] = {
        {"取消", false},
        {"a click on the owner beside the window", true},
    };
    for (const auto &c : cases) {
        g_log.Clear();
        Open();
        // Changes the interval from 2 to 7 first, so that there is an edit which a wrong save
        // would write to the file.
        TypeText(L"7");
        if (c.clickOutside)
            ClickAt({50, 50});
        else
            ClickElement(m_dlg->m_txtCancel);
        ExpectClosed(c.name);
        EXPECT_FALSE(FileExists()) << c.name;
        EXPECT_SEQUENCE(g_log, CallSequence{}, c.name);
    }
}

// Captures the screen into a 32-bit top-down bitmap and reads pixels from it.
class CScreenShot {
public:
    // Copies the primary screen once, so later reads all see the same moment. The copy starts at
    // (0, 0), which lets At take screen coordinates directly.
    CScreenShot()
    {
        m_cx = GetSystemMetrics(SM_CXSCREEN);
        m_cy = GetSystemMetrics(SM_CYSCREEN);
        // The negative height makes the rows run from the top down.
        BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), m_cx, -m_cy, 1, 32, BI_RGB}};
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        BitBlt(m_dc, 0, 0, m_cx, m_cy, screen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    ~CScreenShot()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the original
        // one is put back first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    int m_cx, m_cy;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// The background picture's colour at a point, drawn alone.
COLORREF ArtworkAt(CSomBitmap &image, int x, int y)
{
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), 140, -70, 1, 32, BI_RGB}};
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    // Gives transparent parts of the picture a white ground; a new bitmap section starts out
    // black.
    PatBlt(mem, 0, 0, 140, 70, WHITENESS);
    image.DrawFrame(mem, 0, 0, 0);
    COLORREF colour = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return colour;
}

// Checks the layout from the elements' own rectangles and the painting from a screen capture. The
// capture needs the window visible and uncovered at its expected place.
TEST_F(SettingDlgTest, PaintsTheArtworkWithLabelsFieldsAndLinksInTheirPlaces)
{
    Open();
    const CSettingDlg &dlg = *m_dlg;
    const struct {
        const char *name;
        const CSomWnd *element;
        int x, y;
    } places[] = {
        {"间隔时间：", &dlg.m_txtIntervalLabel, 13, 13},
        {"休息时间：", &dlg.m_txtRestTimeLabel, 13, 33},
        {"小时", &dlg.m_txtHours, 105, 13},
        {"分钟", &dlg.m_txtMinutes, 105, 33},
        {"tick", &dlg.m_imgOk, 48, 52},
        {"cross", &dlg.m_imgCancel, 90, 52},
        {"确定", &dlg.m_txtOk, 63, 50},
        {"取消", &dlg.m_txtCancel, 106, 50},
    };
    for (const auto &p : places) {
        EXPECT_EQ(p.element->Rect().left, p.x) << p.name;
        EXPECT_EQ(p.element->Rect().top, p.y) << p.name;
        // A width above zero shows that the element was measured or loaded; text widths depend on
        // the font, so no exact value is asked for.
        EXPECT_GT(p.element->Width(), 0) << p.name;
    }
    EXPECT_EQ(dlg.m_imgOk.Width(), 12);
    EXPECT_EQ(dlg.m_imgCancel.Height(), 12);
    for (const CMyEdit *edit : {&dlg.m_editInterval, &dlg.m_editRestTime}) {
        RECT rc;
        GetWindowRect(*edit, &rc);
        // Turns the screen rectangle into client coordinates, treating its two corners as two
        // points, so that left can be compared with the layout.
        MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT *>(&rc), 2);
        EXPECT_EQ(rc.left, 71);
        EXPECT_EQ(rc.right - rc.left, 25);
        EXPECT_EQ(rc.bottom - rc.top, 13);
    }

    // On screen: the owner's grey outside the rounded corner, the artwork where no
    // element or field lies.
    CScreenShot shot;
    // Added to each client point to find it in the capture: (5, 40) is read at (215, 205).
    const POINT o = EXPECTED_ORIGIN;
    CSomBitmap &art = *TestedFlavour().program.pBackground;
    const POINT bare[] = {{5, 40}, {130, 5}, {70, 3}, {30, 65}};
    for (const POINT &p : bare)
        EXPECT_EQ(shot.At(o.x + p.x, o.y + p.y), ArtworkAt(art, p.x, p.y)) << p.x << "," << p.y;
    // Pixel (0, 0) of the window is cut away by its shape, so the owner must show through there
    // just as it does five pixels further out.
    EXPECT_EQ(shot.At(o.x, o.y), shot.At(o.x - 5, o.y - 5));

    // Setting this variable keeps the painted window on screen for that many milliseconds, to look
    // at it. Unset, the test ends without the wait.
    wchar_t demo[16] = {};
    if (GetEnvironmentVariableW(L"ORVANE_SETTING_DLG_DEMO_MS", demo, 16))
        PumpMessages(static_cast<DWORD>(_wtoi(demo)));
}

}  // namespace
