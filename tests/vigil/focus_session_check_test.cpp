// The Focus session check through its seam at the activation call, with a stand-in manager
// whose every call can fail and whose references must all be released; and the system's own
// answer under Wine, which has no such class.
#include "tests/fixtures/fake_focus_sessions.h"
#include "vigil/focus_session_check.h"
#include "vigil/rest_environment.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

TEST(FocusSessionCheck, OnlyAnActiveSessionOfASupportingManagerCountsAndEveryReferenceIsReleased)
{
    using Fake = CFakeFocusSessions;
    const struct {
        const char *name;
        Fake::Step failAt;
        bool supported, noManager, active;
        bool on;
    } cases[] = {
        {"a Focus session", Fake::NO_FAILURE, true, false, true, true},
        {"no Focus session", Fake::NO_FAILURE, true, false, false, false},
        {"not supported", Fake::NO_FAILURE, false, false, true, false},
        {"no manager", Fake::NO_FAILURE, true, true, true, false},
        // A failed call counts as no session, whatever it filled in.
        {"class missing", Fake::ACTIVATION, true, false, true, false},
        {"support unknown", Fake::IS_SUPPORTED, false, false, true, false},
        {"manager refused", Fake::GET_DEFAULT, true, false, true, false},
        {"state unknown", Fake::IS_FOCUS_ACTIVE, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CFakeFocusSessions fake;
        fake.failAt = c.failAt;
        fake.supported = c.supported;
        fake.noManager = c.noManager;
        fake.active = c.active;
        CFocusSessionCheck check;
        EXPECT_EQ(check.IsFocusSessionOn(), c.on);
        EXPECT_EQ(fake.Activations(), 1);
        EXPECT_EQ(fake.Outstanding(), 0);
        // Nothing is kept: the next check asks again.
        fake.active = !c.active;
        check.IsFocusSessionOn();
        EXPECT_EQ(fake.Activations(), 2);
        EXPECT_EQ(fake.Outstanding(), 0);
    }
}

// The daemon's desktop holds a due rest back for a Focus session as for a call.
TEST(FocusSessionCheck, TheDesktopCountsAFocusSessionAsACall)
{
    CDesktopRestEnvironment desktop;
    CFakeFocusSessions fake;
    fake.active = true;
    EXPECT_TRUE(desktop.IsCallOrPresentationOn());
    fake.active = false;
    EXPECT_FALSE(desktop.IsCallOrPresentationOn());
    EXPECT_EQ(fake.Outstanding(), 0);
}

// Wine has no Focus session manager: the real activation fails, and nothing changes.
TEST(FocusSessionCheck, WhereTheSystemHasNoSuchClassThereIsNoFocusSession)
{
    // As on the daemon's worker thread.
    CoInitialize(nullptr);
    CFocusSessionCheck check;
    EXPECT_FALSE(check.IsFocusSessionOn());
    EXPECT_FALSE(check.IsFocusSessionOn());
    CoUninitialize();
}

}  // namespace
