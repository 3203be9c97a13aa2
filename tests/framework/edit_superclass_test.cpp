// A superclass of the system "EDIT" class, as the settings window's number fields use it:
// everything is the edit control's own behaviour except what its map swallows.
#include "framework/window_impl.h"
#include "tests/framework/message_log.h"

#include <string>

namespace {

// Instances are EDIT windows whose messages pass through this map first. The two mapped messages
// end in OnSwallow and never reach the edit control; the rest, such as WM_CHAR and EM_SETSEL, go
// on to it.
class CSwallowingEdit : public CWindowImpl<CSwallowingEdit> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    BEGIN_MSG_MAP(CSwallowingEdit)
        MESSAGE_HANDLER(WM_PASTE, OnSwallow)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnSwallow)
    END_MSG_MAP()

private:
    // Logging the message lets the test tell "swallowed here" from "never arrived".
    LRESULT OnSwallow(UINT uMsg, WPARAM, LPARAM, BOOL &)
    {
        g_log.Add("edit", uMsg);
        return 0;
    }
};

bool PutTextOnClipboard(const wchar_t *text)
{
    if (!::OpenClipboard(nullptr))
        return false;
    ::EmptyClipboard();
    // CF_UNICODETEXT data must include the terminating null: "34" takes (2 + 1) * 2 = 6 bytes.
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    // The clipboard requires movable memory, hence the lock around the copy.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(::GlobalLock(memory), text, bytes);
    ::GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, so it must not be freed here.
    bool placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    return placed;
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t text[64] = {};
    ::GetWindowTextW(hWnd, text, 64);
    return text;
}

// A context menu runs a modal menu loop; this timer, dispatched by that loop, notes that a
// menu was open and ends it.
bool g_bMenuWasOpen = false;
// It runs only when some loop dispatches the timer message. The test pumps no messages itself, so
// a set flag means that a menu loop was running.
void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    g_bMenuWasOpen = true;
    ::EndMenu();
}

TEST(EditSuperclass, BehavesAsAnEditButSwallowsPasteAndContextMenu)
{
    CWindow parent(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100,
                                     nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(parent.IsWindow());
    const DWORD fieldStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    const RECT rect = {10, 10, 110, 30};
    const struct {
        const char *name;
        bool superclassed;
        // Typing starts from "12" with the caret at its end. The plain control pastes "34" and
        // takes '5', giving "12345"; the superclass loses the paste and gives "125". The 'x' is
        // refused in both.
        const wchar_t *afterPasteAndTyping;
        bool menuOpens;
        std::vector<ExpectedCall> calls;
    } cases[] = {
        {"the plain edit control", false, L"12345", true, {}},
        {"the superclass", true, L"125", false, {{"edit", WM_PASTE}, {"edit", WM_CONTEXTMENU}}},
    };
    for (const auto &c : cases) {
        // Declared outside the choice so that the object outlives its window, which is destroyed
        // at the end of each pass.
        CSwallowingEdit superclassed;
        HWND edit = c.superclassed ? superclassed.Create(parent, &rect, nullptr, fieldStyle)
                                   : ::CreateWindowExW(0, L"EDIT", nullptr, fieldStyle, 10, 10, 100,
                                                       20, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr) << c.name;
        ::SetFocus(edit);
        // The log is shared, so the previous row's calls must go before this row's are compared.
        g_log.Clear();

        ::SetWindowTextW(edit, L"12");
        EXPECT_EQ(TextOf(edit), L"12") << c.name;
        ::SendMessageW(edit, EM_SETSEL, 2, 2);
        ASSERT_TRUE(PutTextOnClipboard(L"34")) << c.name;
        EXPECT_EQ(::SendMessageW(edit, WM_PASTE, 0, 0), 0) << c.name;
        ::SendMessageW(edit, WM_CHAR, L'5', 1);
        // ES_NUMBER added afterwards, as the settings window does: letters are refused.
        CWindow(edit).ModifyStyle(0, ES_NUMBER);
        ::SendMessageW(edit, WM_CHAR, L'x', 1);
        EXPECT_EQ(TextOf(edit), c.afterPasteAndTyping) << c.name;

        // The plain control's row leaves this set, which would make the superclass seem to open a
        // menu.
        g_bMenuWasOpen = false;
        // Without a window the system picks the timer's id, and KillTimer needs that returned
        // value. For the plain control, WM_CONTEXTMENU returns only after the timer has closed the
        // menu.
        UINT_PTR timer = ::SetTimer(nullptr, 0, 300, EndOpenMenu);
        RECT screen;
        ::GetWindowRect(edit, &screen);
        ::SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit),
                       MAKELPARAM(screen.left + 5, screen.top + 5));
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(g_bMenuWasOpen, c.menuOpens) << c.name;

        EXPECT_TRUE(MatchesSequence(g_log, c.calls, c.name));
        ::DestroyWindow(edit);
    }
    parent.DestroyWindow();
}

TEST(EditSuperclass, GetsAClassNameOfItsOwn)
{
    CWindow parent(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr));
    CSwallowingEdit edit;
    ASSERT_TRUE(edit.Create(parent));
    wchar_t name[64] = {};
    ::GetClassNameW(edit, name, 64);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::wstring(name).rfind(L"Orvane:", 0), 0u);
    WNDCLASSEXW original = {sizeof(original)}, ours = {sizeof(ours)};
    // EDIT is a system class and is looked up without an instance; the superclass is registered
    // under this module's.
    ASSERT_TRUE(::GetClassInfoExW(nullptr, L"EDIT", &original));
    ASSERT_TRUE(::GetClassInfoExW(ModuleInstance(), name, &ours));
    // The original edit procedure still runs on these windows and relies on its extra bytes, so
    // their number must carry over.
    EXPECT_EQ(ours.cbWndExtra, original.cbWndExtra);
    EXPECT_EQ(ours.style, original.style);
    // A different procedure is what lets the map see messages before the edit control does.
    EXPECT_NE(ours.lpfnWndProc, original.lpfnWndProc);
    edit.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
