// The password-recovery window against a local game service.
#include <gtest/gtest.h>

#include "core/screen_host.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "service/recover_screen_controller.h"
#include "support/account_window_fixture.h"
#include "support/game_fixture.h"
#include "tools/lib/game_service.h"
#include "tools/lib/http_wire.h"

using namespace quorvel;

class RecoverWindow : public quorvel::test::AccountWindowFixture<RecoverScreenController> {
protected:
    RecoverWindow() : AccountWindowFixture("s3cret") {}
    void enter(RecoverScreenController& w, const QString& email) { type(w, "txt_email", email); }
    // The submit button loses its tap handler while a request is out, so this tells whether the
    // window would accept another submit.
    bool listening(RecoverScreenController& w) { return w.childByName("submit_btn")->hasTapHandler(); }
};

// The first tap clears the authored hint with a beep, and this happens once. A second clearing
// would wipe what the player has typed.
TEST_F(RecoverWindow, StartsOnItsFirstFrameAndTheFirstTapEmptiesTheField) {
    auto w = open();
    EXPECT_EQ(w->currentFrame(), 1);
    EXPECT_FALSE(w->isPlaying());
    EXPECT_EQ(field(*w, "status_txt")->text(), "*Enter your email address");
    EXPECT_FALSE(field(*w, "txt_email")->text().isEmpty());  // the authored hint
    tap(*w, "txt_email");
    EXPECT_EQ(field(*w, "txt_email")->text(), "");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    // The space is typed on purpose: the field drops it, so "a b@c" is read back as "ab@c".
    t.stage().keyText("a b@c");
    tap(*w, "txt_email");  // later taps edit normally
    EXPECT_EQ(field(*w, "txt_email")->text(), "ab@c");
    // Still one sound in total, so the second tap was silent.
    EXPECT_EQ(t.sounds().events.size(), 1);
}

TEST_F(RecoverWindow, EmptyFieldSendsNothingAndListensAgain) {
    auto w = open();
    // The hint counts as text in the field, so it has to be tapped away before the field is really
    // empty.
    tap(*w, "txt_email");
    t.sounds().events.clear();
    tap(*w, "submit_btn");
    EXPECT_EQ(field(*w, "status_txt")->text(), "Enter your email address!");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep3Sound"});
    EXPECT_TRUE(listening(*w));
    // Waiting first gives a wrongly sent request the time to reach the service before the list is
    // checked.
    t.waitNetworkIdle();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(RecoverWindow, SentShowsTheConfirmationForGoodAndOnlyCloseActs) {
    auto w = open();
    const QPointF where = QPointF(240, 400) + QPointF(0, 45);  // the submit button's centre
    // Makes sure the point really hits the button while it is there. Otherwise the touches further
    // down would prove nothing.
    EXPECT_EQ(t.stage().tapTarget(where), w->childByName("submit_btn"));
    enter(*w, "run@quorvel.test");
    tap(*w, "submit_btn");
    EXPECT_EQ(field(*w, "status_txt")->text(), "One moment please...");
    // With the handler off, a second tap cannot send the same request again while the first is
    // being answered.
    EXPECT_FALSE(listening(*w));
    t.sounds().events.clear();
    t.waitNetworkIdle();
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/tarvolin/rp.php5");
    EXPECT_EQ(dev::formField(dev::decodeFormFields(service.requests()[0].body), "var1").value_or(""),
              "run@quorvel.test");
    EXPECT_EQ(service.recoveryMails(), QStringList{"run@quorvel.test"});
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    EXPECT_EQ(w->currentLabel(), "sent");
    // The confirmation has to stay; a window that returned to its first frame by itself would fail
    // here.
    t.advance(2000);
    EXPECT_EQ(w->currentLabel(), "sent");
    EXPECT_EQ(w->childByName("submit_btn"), nullptr);
    // Tapping where the submit button was does nothing.
    t.sounds().events.clear();
    // The button no longer exists in this frame, so the touch is made by position and not through
    // the object.
    t.stage().touchBegin(where);
    t.stage().touchEnd(where);
    t.waitNetworkIdle();
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(t.sounds().events.isEmpty());
    tap(*w, "windowClose_btn");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    EXPECT_EQ(holder->calls, QStringList{"closeRecoverScreen"});
}

// A refusal is an answer, so the window becomes usable again: submit listens and the typed address
// stays for correction.
TEST_F(RecoverWindow, ErrorKeepsTheTextAndDoesNotArmTheFirstTapAgain) {
    auto w = open();
    enter(*w, "nobody@quorvel.test");
    tap(*w, "submit_btn");
    // The tap's own sound is dropped here, so the beep checked below belongs to the answer.
    t.sounds().events.clear();
    t.waitNetworkIdle();
    EXPECT_EQ(field(*w, "status_txt")->text(), "Incorrect email address!");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep3Sound"});
    EXPECT_TRUE(listening(*w));
    EXPECT_EQ(w->currentFrame(), 1);
    tap(*w, "txt_email");
    EXPECT_EQ(field(*w, "txt_email")->text(), "nobody@quorvel.test");
    // A corrected address goes out on the next tap.
    for (int i = 0; i < 19; ++i) t.stage().keyBackspace();
    t.stage().keyText("run@quorvel.test");
    tap(*w, "submit_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(w->currentLabel(), "sent");
}

// Answers that are neither a clear success nor a clear refusal are ignored: no message, no sound,
// no change of frame. The submit button stays off, which leaves closing as the way out.
TEST_F(RecoverWindow, BrokenExchangesLeaveTheWindowWaitingWithAWorkingCloseButton) {
    struct Case {
        dev::GameService::Fault fault;
        QByteArray garbage;
    };
    const Case cases[] = {
        {dev::GameService::Fault::DropConnection, {}},
        {dev::GameService::Fault::Status500, {}},
        {dev::GameService::Fault::Garbage, "<html><body>busy</body></html>"},
        {dev::GameService::Fault::Garbage, "resultRecover=sent%20"},
        {dev::GameService::Fault::Garbage, "resultRecover=ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.garbage.toStdString());
        // Each case replaces the fault of the one before. The garbage text is set just for the
        // cases that have one.
        service.setFault("rp.php5", c.fault);
        if (!c.garbage.isEmpty()) service.setGarbage(c.garbage);
        auto w = open();
        enter(*w, "run@quorvel.test");
        tap(*w, "submit_btn");
        // Cleared after the submit, so silence below means that the answer itself made no sound.
        t.sounds().events.clear();
        t.waitNetworkIdle();
        EXPECT_EQ(field(*w, "status_txt")->text(), "One moment please...");
        EXPECT_EQ(w->currentFrame(), 1);
        EXPECT_FALSE(listening(*w));
        EXPECT_TRUE(t.sounds().events.isEmpty());
        tap(*w, "windowClose_btn");
        // Takes the entry out of the list, so each case checks the call made by its own close.
        EXPECT_EQ(holder->calls.takeLast(), "closeRecoverScreen");
    }
}
