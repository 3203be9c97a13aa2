// Windows made by CWindowImpl: the object is attached from the very first message and
// detached after the last one, the window class comes from the declarations and traits, and
// a superclass of "EDIT" keeps the edit control's behaviour under its own map.
#include "framework/window_impl.h"
#include "tests/framework/message_log.h"

#include <string>

namespace {

// Logs every message it receives and whether m_hWnd was already set when it did.
class CFirstMessageWnd : public CWindowImpl<CFirstMessageWnd, CWindow, CWinTraits<0, 0>> {
public:
    DECLARE_WND_CLASS(L"FwFirstMessageWnd")

    BEGIN_MSG_MAP(CFirstMessageWnd)
        MESSAGE_RANGE_HANDLER(1, 0xFFFF, OnAnyMessage)
    END_MSG_MAP()

    bool m_bAttachedAtFirst = false;

private:
    LRESULT OnAnyMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled)
    {
        // An empty log marks the first message, so the test has to clear the log before Create.
        if (g_log.Calls().empty())
            m_bAttachedAtFirst = m_hWnd != nullptr;
        g_log.Add("wnd", uMsg, wParam);
        // Default processing has to follow: creation fails if WM_NCCREATE is answered with 0.
        bHandled = FALSE;
        return 0;
    }
};

TEST(WindowImpl, ObjectSeesTheFirstMessageLongBeforeCreate)
{
    // Serves as the parent in the child case; WS_CHILD windows can't be created without one.
    CWindow parent(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr));
    ASSERT_TRUE(parent.IsWindow());
    // The first message depends on the style: a window with a sizing frame is asked for its size
    // limits before WM_NCCREATE, the other two styles are not.
    const struct {
        const char *name;
        DWORD style;
        bool child;
        UINT first;
    } cases[] = {
        {"overlapped window", WS_OVERLAPPEDWINDOW, false, WM_GETMINMAXINFO},
        {"pop-up window", WS_POPUP, false, WM_NCCREATE},
        {"child window", WS_CHILD | WS_VISIBLE, true, WM_NCCREATE},
    };
    for (const auto &c : cases) {
        // A fresh object for each case, so m_bAttachedAtFirst can't carry over.
        CFirstMessageWnd wnd;
        g_log.Clear();
        ASSERT_TRUE(wnd.Create(c.child ? parent.m_hWnd : nullptr, nullptr, nullptr, c.style))
            << c.name;
        ASSERT_FALSE(g_log.Calls().empty()) << c.name;
        EXPECT_EQ(g_log.Calls().front().msg, c.first) << c.name;
        EXPECT_TRUE(wnd.m_bAttachedAtFirst) << c.name;
        // Picks out the three creation messages, since others such as WM_NCCALCSIZE come in
        // between and would count as unexpected calls.
        CMessageLog creation;
        for (const LoggedCall &call : g_log.Calls()) {
            if (call.msg == WM_GETMINMAXINFO || call.msg == WM_NCCREATE || call.msg == WM_CREATE)
                creation.Add(call.who, call.msg);
        }
        EXPECT_TRUE(MatchesSequence(
            creation,
            {{"wnd", WM_GETMINMAXINFO, 0, kOptional}, {"wnd", WM_NCCREATE}, {"wnd", WM_CREATE}},
            c.name));
        // Has to happen before wnd leaves scope at the end of the pass.
        wnd.DestroyWindow();
    }
    parent.DestroyWindow();
}

// Logs its creation and destruction messages and its final-message hook; told to, it
// refuses WM_CREATE or keeps WM_NCDESTROY from default processing. WM_APP destroys the
// window from inside its own handler.
class CLifetimeWnd : public CWindowImpl<CLifetimeWnd, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_CLASS(L"FwLifetimeWnd")

    BEGIN_MSG_MAP(CLifetimeWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnLog)
        MESSAGE_HANDLER(WM_NCDESTROY, OnNcDestroy)
        MESSAGE_HANDLER(WM_APP, OnDestroyFromInside)
    END_MSG_MAP()

    bool m_bRefuseCreate = false;
    // Copied into bHandled by OnNcDestroy: true keeps WM_NCDESTROY from default processing, and
    // the final hook has to run all the same.
    bool m_bKeepNcDestroy = false;
    int m_nFinalCalls = 0;
    HWND m_hWndAtFinal = nullptr;
    // Non-null at first, so the expected null can only have been read from m_hWnd inside the hook.
    HWND m_hWndMemberAtFinal = reinterpret_cast<HWND>(1);

private:
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM, BOOL &)
    {
        g_log.Add("wnd", uMsg, wParam);
        // With -1 the system destroys the half-made window, and the creation call returns null.
        return m_bRefuseCreate ? -1 : 0;
    }
    LRESULT OnLog(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled)
    {
        g_log.Add("wnd", uMsg, wParam);
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnNcDestroy(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled)
    {
        g_log.Add("wnd", uMsg, wParam);
        bHandled = m_bKeepNcDestroy;
        return 0;
    }
    LRESULT OnDestroyFromInside(UINT uMsg, WPARAM wParam, LPARAM, BOOL &)
    {
        g_log.Add("handler begins", uMsg);
        // Sends WM_DESTROY and WM_NCDESTROY nested inside WM_APP. The object is still in use when
        // this returns, so the final hook has to wait until WM_APP itself is finished; that is why
        // "handler ends" is expected before "final".
        DestroyWindow();
        g_log.Add("handler ends", uMsg);
        return 0;
    }
    // Takes the handle as an argument, because m_hWnd is already null by now. Both are recorded so
    // the test can check that.
    void OnFinalMessage(HWND hWnd) override
    {
        g_log.Add("final", 0);
        ++m_nFinalCalls;
        m_hWndAtFinal = hWnd;
        m_hWndMemberAtFinal = m_hWnd;
    }
};

TEST(WindowImpl, FinalMessageHookRunsOnceAfterTheOutermostMessage)
{
    enum How { kFromOutside, kFromItsOwnHandler, kByRefusingCreate };
    // In each case "final" is the last row: the hook follows the outermost message, not
    // WM_NCDESTROY. The WM_DESTROY row is optional where creation is refused, so the test doesn't
    // depend on the system sending it for a window that was never finished.
    const struct {
        const char *name;
        How how;
        bool keepNcDestroy;
        std::vector<ExpectedCall> calls;
    } cases[] = {
        {"destroyed from outside",
         kFromOutside,
         false,
         {{"wnd", WM_DESTROY}, {"wnd", WM_NCDESTROY}, {"final", 0}}},
        {"destroyed from outside, WM_NCDESTROY kept by the map",
         kFromOutside,
         true,
         {{"wnd", WM_DESTROY}, {"wnd", WM_NCDESTROY}, {"final", 0}}},
        {"destroyed by its own handler",
         kFromItsOwnHandler,
         false,
         {{"handler begins", WM_APP},
          {"wnd", WM_DESTROY},
          {"wnd", WM_NCDESTROY},
          {"handler ends", WM_APP},
          {"final", 0}}},
        {"WM_CREATE refused",
         kByRefusingCreate,
         false,
         {{"wnd", WM_DESTROY, 0, kOptional}, {"wnd", WM_NCDESTROY}, {"final", 0}}},
    };
    for (const auto &c : cases) {
        CLifetimeWnd wnd;
        g_log.Clear();
        // Both flags have to be set before Create, because WM_CREATE arrives inside that call.
        wnd.m_bRefuseCreate = c.how == kByRefusingCreate;
        wnd.m_bKeepNcDestroy = c.keepNcDestroy;
        HWND hWnd = wnd.Create(nullptr);
        // With a refusal the whole life of the window passes inside Create, so its destruction is
        // already in the log and can't be separated by clearing.
        if (c.how == kByRefusingCreate) {
            EXPECT_EQ(hWnd, nullptr) << c.name;
            // Drop WM_CREATE from the log; the rest is the destruction.
            CMessageLog rest;
            for (const LoggedCall &call : g_log.Calls()) {
                if (call.msg != WM_CREATE)
                    rest.Add(call.who, call.msg, call.wParam);
            }
            // Put back into the global log so that the comparison below serves both branches.
            g_log = rest;
        } else {
            ASSERT_NE(hWnd, nullptr) << c.name;
            // Removes the WM_CREATE row; the destruction starts from an empty log.
            g_log.Clear();
            // The plain API call stands for destruction by someone who doesn't know the object;
            // the other branch has the window destroy itself.
            if (c.how == kFromOutside)
                ::DestroyWindow(hWnd);
            else
                wnd.SendMessage(WM_APP);
            EXPECT_FALSE(::IsWindow(hWnd)) << c.name;
            // Not checkable after a refusal, where Create gave no handle to compare with; there
            // the test just asks below for a non-null one.
            EXPECT_EQ(wnd.m_hWndAtFinal, hWnd) << c.name;
        }
        EXPECT_TRUE(MatchesSequence(g_log, c.calls, c.name));
        // Exactly once, even when WM_NCDESTROY came nested in another message.
        EXPECT_EQ(wnd.m_nFinalCalls, 1) << c.name;
        EXPECT_NE(wnd.m_hWndAtFinal, nullptr) << c.name;
        EXPECT_EQ(wnd.m_hWndMemberAtFinal, nullptr) << c.name;
        EXPECT_EQ(wnd.m_hWnd, nullptr) << c.name;
    }
}

// Window classes as the programs declare theirs: the main window's, the settings window's,
// and one that leaves everything to the defaults.
class CMainLikeWnd : public CWindowImpl<CMainLikeWnd, CWindow, CWinTraits<0x860A0000, 0x40100>> {
public:
    DECLARE_WND_CLASS(L"FwMainLikeWnd")
    BEGIN_MSG_MAP(CMainLikeWnd)
    END_MSG_MAP()
};

// Gives its own class style and background colour, where CMainLikeWnd names just the class and
// takes the defaults for both.
class CToolLikeWnd : public CWindowImpl<CToolLikeWnd, CWindow, CWinTraits<0x86080000, 0x80>> {
public:
    DECLARE_WND_CLASS_EX(L"FwToolLikeWnd", CS_DBLCLKS, COLOR_BTNFACE)
    BEGIN_MSG_MAP(CToolLikeWnd)
    END_MSG_MAP()
};

// Declares neither a class name nor traits, so both come from the framework.
class CDefaultsWnd : public CWindowImpl<CDefaultsWnd> {
public:
    BEGIN_MSG_MAP(CDefaultsWnd)
    END_MSG_MAP()
};

// What the system reports about a live window and its class. If creation fails the members keep
// these empty values, and the comparison with the expected ones fails.
struct ClassFacts {
    std::wstring className;
    UINT classStyle = 0;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};

// A template so that each window type yields a function of the same signature, which the case
// table can hold as a pointer. Everything is read while the window lives, and the window is
// destroyed before wnd goes out of scope.
template <class TWnd> ClassFacts CreateAndObserve(HWND parent, DWORD style, DWORD exStyle)
{
    TWnd wnd;
    ClassFacts facts;
    if (!wnd.Create(parent, nullptr, nullptr, style, exStyle))
        return facts;
    wchar_t name[64] = {};
    ::GetClassNameW(wnd, name, 64);
    facts.className = name;
    WNDCLASSEXW wc = {};
    // GetClassInfoExW needs the structure's size filled in beforehand.
    wc.cbSize = sizeof(wc);
    // Looks the class up under the program's own module. If it isn't registered there, the class
    // fields stay empty and the test's cursor check fails.
    if (::GetClassInfoExW(ModuleInstance(), name, &wc)) {
        facts.classStyle = wc.style;
        facts.cursor = wc.hCursor;
        facts.background = wc.hbrBackground;
    }
    facts.style = wnd.GetStyle();
    facts.exStyle = wnd.GetExStyle();
    wnd.DestroyWindow();
    return facts;
}

HBRUSH SysColorBrushIndex(int color)
{
    // A window class takes a system colour as its index plus one, so that index 0 isn't mistaken
    // for "no brush". COLOR_WINDOW (5) becomes 6 and COLOR_BTNFACE (15) becomes 16.
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(color + 1));
}

TEST(WindowImpl, ClassAndStylesComeFromDeclarationAndTraits)
{
    CWindow parent(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr));
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // The class style expected wherever the declaration gives none; CToolLikeWnd names CS_DBLCLKS
    // alone and must get exactly that.
    const UINT common = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    const struct {
        const char *name;
        ClassFacts (*create)(HWND, DWORD, DWORD);
        bool child;
        DWORD style, exStyle;  // given to Create; 0 takes the traits'
        // Null where the name is made up by the framework; then just its beginning is checked.
        const wchar_t *className;
        UINT classStyle;
        HBRUSH background;
        // As the system keeps them: it adds WS_CLIPSIBLINGS to every top-level window and
        // drops WS_EX_WINDOWEDGE from one without a sizing or dialog frame.
        DWORD expectedStyle, expectedExStyle;
    } cases[] = {
        {"main-window traits", CreateAndObserve<CMainLikeWnd>, false, 0, 0, L"FwMainLikeWnd",
         common, SysColorBrushIndex(COLOR_WINDOW), 0x860A0000, WS_EX_APPWINDOW},
        {"tool-window traits", CreateAndObserve<CToolLikeWnd>, false, 0, 0, L"FwToolLikeWnd",
         CS_DBLCLKS, SysColorBrushIndex(COLOR_BTNFACE), 0x86080000, 0x80},
        {"styles given to Create win over the traits", CreateAndObserve<CMainLikeWnd>, false,
         WS_POPUP | WS_SYSMENU, WS_EX_TOOLWINDOW, L"FwMainLikeWnd", common,
         SysColorBrushIndex(COLOR_WINDOW), WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU,
         WS_EX_TOOLWINDOW},
        {"undeclared class: made-up name, control traits", CreateAndObserve<CDefaultsWnd>, true, 0,
         0, nullptr, common, SysColorBrushIndex(COLOR_WINDOW),
         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0},
    };
    for (const auto &c : cases) {
        // Style 0 lets the traits decide. A child case passes the parent's handle, the others
        // none.
        ClassFacts facts = c.create(c.child ? parent.m_hWnd : nullptr, c.style, c.exStyle);
        // rfind with position 0 can match at index 0 alone, so comparing with 0 tests for the
        // prefix; without it the result is npos.
        if (c.className)
            EXPECT_EQ(facts.className, c.className) << c.name;
        else
            EXPECT_EQ(facts.className.rfind(L"Orvane:", 0), 0u) << c.name;
        EXPECT_EQ(facts.classStyle, c.classStyle) << c.name;
        // Handles can be compared directly, because LoadCursorW returns the same shared handle for
        // a system cursor.
        EXPECT_EQ(facts.cursor, arrow) << c.name;
        EXPECT_EQ(facts.background, c.background) << c.name;
        EXPECT_EQ(facts.style, c.expectedStyle) << c.name;
        EXPECT_EQ(facts.exStyle, c.expectedExStyle) << c.name;
    }
    parent.DestroyWindow();
}

TEST(WindowImpl, ClassNameTakenByAnotherClassMakesNoWindow)
{
    // A second declaration of a name already registered would otherwise route its windows to
    // the first class's objects.
    class CNameClashWnd : public CWindowImpl<CNameClashWnd, CWindow, CWinTraits<WS_POPUP, 0>> {
    public:
        // The same name as CMainLikeWnd's, on purpose.
        DECLARE_WND_CLASS(L"FwMainLikeWnd")
        BEGIN_MSG_MAP(CNameClashWnd)
        END_MSG_MAP()
    };
    CMainLikeWnd first;
    // Makes sure the name is taken even when this test runs alone; otherwise the second Create
    // would register it and succeed.
    ASSERT_TRUE(first.Create(nullptr));
    CNameClashWnd second;
    EXPECT_EQ(second.Create(nullptr), nullptr);
    // The refused object must stay detached, so there is no second window to destroy.
    EXPECT_EQ(second.m_hWnd, nullptr);
    first.DestroyWindow();
}

}  // namespace
