// Modal dialogs run from templates built in memory: the template's styles, position, size
// and font reach the dialog, results come back through the dialog procedure's rules, and
// EndDialog's code is what DoModal returns.
#include "framework/indirect_dialog_impl.h"
#include "tests/framework/message_log.h"

#include <string>

namespace {

struct TemplateCase {
    const char *name;
    bool hasTemplate;
    // In dialog units, as a template takes them; OnInitDialog maps them to pixels before the test
    // compares them.
    short x, y, cx, cy;
    DWORD style, exStyle;
    bool endByTimer;  // otherwise by a message posted from WM_INITDIALOG
    INT_PTR endCode;
};

// What the dialog saw of itself while it ran.
struct DialogFacts {
    // Zero stands for "no message yet". That works because the map's range starts at 1, so
    // OnAnyMessage can't record a zero.
    UINT firstMessage = 0;
    RECT client = {}, mapped = {};
    POINT clientOrigin = {};  // on the screen
    DWORD style = 0, exStyle = 0;
    LOGFONTW font = {};
    // The unkept answer starts at -1, so the expected 0 has to come from the send itself.
    LRESULT keptAnswer = 0, brushAnswer = 0, unkeptAnswer = -1;
    int finalCalls = 0;
    // Starts as a dummy non-null handle, so a null here proves that OnFinalMessage ran and found
    // m_hWnd already cleared.
    HWND memberAtFinal = reinterpret_cast<HWND>(1);
};

class CTemplateDialog : public CIndirectDialogImpl<CTemplateDialog> {
public:
    explicit CTemplateDialog(const TemplateCase &c) : m_case(c) {}

    // The range entry stands first so that it sees messages before the specific entries below can
    // end the search.
    BEGIN_MSG_MAP(CTemplateDialog)
        MESSAGE_RANGE_HANDLER(1, 0xFFFF, OnAnyMessage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_APP, OnEnd)
        MESSAGE_HANDLER(WM_TIMER, OnEnd)
        MESSAGE_HANDLER(WM_APP + 1, OnKeptWith42)
        MESSAGE_HANDLER(WM_CTLCOLORDLG, OnCtlColorDlg)
    END_MSG_MAP()

    void DoInitTemplate()
    {
        // Without this call m_Template stays as it was constructed, which is the state
        // WithoutATemplateNoDialogIsMade needs.
        if (m_case.hasTemplate)
            m_Template.Create(nullptr, m_case.x, m_case.y, m_case.cx, m_case.cy, m_case.style,
                              m_case.exStyle, L"MS Shell Dlg", 8);
    }

    DialogFacts m_facts;

private:
    LRESULT OnAnyMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled)
    {
        if (!m_facts.firstMessage)
            m_facts.firstMessage = uMsg;
        // Just these two are logged, because MatchesSequence fails on extra rows and a dialog
        // receives many other messages.
        if (uMsg == WM_INITDIALOG || uMsg == WM_NCDESTROY)
            g_log.Add("dialog", uMsg, wParam);
        // Lets the search go on to the specific entries; left set, it would keep OnInitDialog and
        // OnEnd from running and the dialog would not end.
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL &)
    {
        GetClientRect(&m_facts.client);
        ::ClientToScreen(m_hWnd, &m_facts.clientOrigin);
        // MapDialogRect scales left and right by the horizontal base unit, top and bottom by the
        // vertical one, so the size goes in as corners: 10, 20, 100, 50 becomes {10, 20, 110, 70}.
        m_facts.mapped = {m_case.x, m_case.y, m_case.x + m_case.cx, m_case.y + m_case.cy};
        ::MapDialogRect(m_hWnd, &m_facts.mapped);
        m_facts.style = GetStyle();
        m_facts.exStyle = GetExStyle();
        HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        ::GetObjectW(font, sizeof(m_facts.font), &m_facts.font);
        // The sends run nested inside WM_INITDIALOG, while the dialog certainly exists, and cover
        // the ways a dialog procedure can answer.
        m_facts.keptAnswer = SendMessage(WM_APP + 1);
        m_facts.brushAnswer = SendMessage(WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(m_hWnd));
        // No specific entry takes WM_APP + 2 and the range entry declines it, so this is the
        // answer to an unhandled message.
        m_facts.unkeptAnswer = SendMessage(WM_APP + 2);
        // Both ways arrive through the modal loop after WM_INITDIALOG has returned, so the test
        // also shows that DoModal pumps messages.
        if (m_case.endByTimer)
            SetTimer(1001, 50);
        else
            PostMessage(WM_APP);
        return 0;
    }
    LRESULT OnEnd(UINT uMsg, WPARAM, LPARAM, BOOL &)
    {
        g_log.Add("ends", uMsg);
        // Stops further ticks. In a case ended by WM_APP there is no such timer and the call has
        // no effect.
        KillTimer(1001);
        // EndDialog doesn't destroy the window at once; that follows after this handler returns,
        // hence "ends" comes before WM_NCDESTROY in the expected log.
        EndDialog(m_case.endCode);
        return 0;
    }
    LRESULT OnKeptWith42(UINT, WPARAM, LPARAM, BOOL &) { return 42; }
    LRESULT OnCtlColorDlg(UINT, WPARAM, LPARAM, BOOL &)
    {
        return reinterpret_cast<LRESULT>(::GetStockObject(GRAY_BRUSH));
    }
    void OnFinalMessage(HWND) override
    {
        g_log.Add("final", 0);
        ++m_facts.finalCalls;
        m_facts.memberAtFinal = m_hWnd;
    }

    // A reference, so the case has to outlive the dialog; both tests declare it first.
    const TemplateCase &m_case;
};

int Width(const RECT &r)
{
    return r.right - r.left;
}
int Height(const RECT &r)
{
    return r.bottom - r.top;
}

TEST(IndirectDialog, RunsModallyFromItsTemplate)
{
    const TemplateCase cases[] = {
        {"the rest prompt's template, ended by a posted message", true, 0, 0, 187, 98, WS_POPUP,
         WS_EX_TOPMOST | WS_EX_TOOLWINDOW, false, 0},
        {"placed, with a border, ended by a timer", true, 10, 20, 100, 50, WS_POPUP | WS_BORDER,
         WS_EX_TOOLWINDOW, true, 7},
    };
    for (const TemplateCase &c : cases) {
        CTemplateDialog dialog(c);
        g_log.Clear();
        // Blocks until OnEnd has run and the window is destroyed, so the facts below are final.
        EXPECT_EQ(dialog.DoModal(nullptr), c.endCode) << c.name;
        const DialogFacts &f = dialog.m_facts;
        EXPECT_TRUE(MatchesSequence(g_log,
                                    {{"dialog", WM_INITDIALOG},
                                     {"ends", static_cast<UINT>(c.endByTimer ? WM_TIMER : WM_APP)},
                                     {"dialog", WM_NCDESTROY},
                                     {"final", 0}},
                                    c.name));
        // A template with a font makes the system send WM_SETFONT ahead of WM_INITDIALOG; either
        // is accepted as the first message.
        EXPECT_TRUE(f.firstMessage == WM_SETFONT || f.firstMessage == WM_INITDIALOG)
            << c.name << ": first message " << f.firstMessage;
        EXPECT_EQ(Width(f.client), Width(f.mapped)) << c.name;
        EXPECT_EQ(Height(f.client), Height(f.mapped)) << c.name;
        // A template places and sizes the client area; the frame goes around it.
        EXPECT_EQ(f.clientOrigin.x, f.mapped.left) << c.name;
        EXPECT_EQ(f.clientOrigin.y, f.mapped.top) << c.name;
        // The system adds WS_CLIPSIBLINGS to every top-level window.
        EXPECT_EQ(f.style & 0xFFFF0000, c.style | WS_CLIPSIBLINGS) << c.name;
        // Masked to the two bits the cases use, since the system may set other extended styles
        // itself.
        EXPECT_EQ(f.exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), c.exStyle) << c.name;
        EXPECT_EQ(std::wstring(f.font.lfFaceName), L"MS Shell Dlg") << c.name;
        // A negative height means character height in pixels: 8 points at 96 dpi is 8 * 96 / 72 =
        // 10.67, rounded by MulDiv to 11, so -11.
        EXPECT_EQ(f.font.lfHeight, -::MulDiv(8, 96, 72)) << c.name;
        EXPECT_EQ(f.keptAnswer, 42) << c.name << ": a kept message answers through DWLP_MSGRESULT";
        EXPECT_EQ(f.brushAnswer, reinterpret_cast<LRESULT>(::GetStockObject(GRAY_BRUSH)))
            << c.name << ": WM_CTLCOLORDLG answers with the procedure's return value";
        EXPECT_EQ(f.unkeptAnswer, 0) << c.name;
        EXPECT_EQ(f.finalCalls, 1) << c.name;
        EXPECT_EQ(f.memberAtFinal, nullptr) << c.name;
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.name;
    }
}

TEST(IndirectDialog, WithoutATemplateNoDialogIsMade)
{
    const TemplateCase none = {"no template", false, 0, 0, 0, 0, 0, 0, false, 0};
    CTemplateDialog dialog(none);
    EXPECT_EQ(dialog.DoModal(nullptr), -1);
    // Still zero, so the dialog procedure was not entered even once, and the final hook must stay
    // silent too.
    EXPECT_EQ(dialog.m_facts.firstMessage, 0u);
    EXPECT_EQ(dialog.m_facts.finalCalls, 0);
}

}  // namespace
