// The GPS signal test: its pass rule, its ticks, the retry and stopping it in every state.
#include "run/test_gps_controller.h"

#include <cmath>

#include "hud_test_holder.h"

namespace quorvel::testing {
namespace {

// Runs a TestGPSController against a simulated location source and clock. A new test asks for
// updates every 2000 ms and subscribes; a tick comes every three seconds, and the third one
// decides. A pass asks for 4000 ms, unsubscribes and calls the holder's GPSReady, while a failure
// shows the retry button and keeps listening with its readings cleared. A tap starts another nine
// seconds, and stopGPSTest ends the test in whatever state it is. The cases compare the source's
// interval list and subscriber count with the holder's calls.
class TestGPS : public HudTest {
protected:
    // Delivers one reading without moving the clock, which the checks at 8999 ms and one more rely
    // on. Only the accuracy varies between calls.
    void fix(double accuracy) {
        gps().push(qv::makeFix(41.38, 2.17, accuracy, 2.0));
        t.scheduler().runPending();
    }
    QString signal(const TestGPSController& test) { return textOf(*test.panel, "signal_txt"); }
    qv::DisplayObject* retry(const TestGPSController& test) { return test.panel->childByName("tryAgain_btn"); }
    const QString kFailed = "GPS SIGNAL TOO LOW TO PLAY!\nIS YOUR GPS ACTIVATED?";
};

TEST_F(TestGPS, PassRuleOnTheRoundedDownMeanOfAtLeastTwoReadings) {
    struct Case {
        const char* what;
        std::vector<double> readings;
        bool passes;
    };
    const double nan = std::nan("");
    // The mean is rounded down before it is held against 100: 100 and 101 average 100.5, which
    // becomes 100 and passes, while a mean of 101 does not.
    const std::vector<Case> cases = {
        {"100 and 101 round down to 100", {100, 101}, true},
        {"100.9 on average still passes", {100.9, 100.9}, true},
        {"101 and 101 fail", {101, 101}, false},
        {"one good reading is not enough", {3}, false},
        {"a reading that is not a number fails", {20, nan}, false},
        {"no fix at all fails", {}, false},
        {"many fine readings pass", {5, 8, 12, 3, 30}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        holder->calls.clear();
        holder->removeChildren();
        gps().intervals.clear();
        auto test = hold<TestGPSController>();
        for (double r : c.readings) fix(r);
        t.advance(8999);
        EXPECT_TRUE(holder->calls.isEmpty());
        t.advance(1);
        if (c.passes) {
            EXPECT_EQ(holder->calls, QStringList{"GPSReady"});
            EXPECT_EQ(signal(*test), "GPS TEST OK!");
            EXPECT_EQ(gps().intervals, (std::vector<int>{2000, 4000}));
            EXPECT_EQ(gps().subscriberCount(), 0u);
            EXPECT_EQ(test->parent(), nullptr);  // the holder took it off at once
        } else {
            EXPECT_TRUE(holder->calls.isEmpty());
            EXPECT_EQ(signal(*test), kFailed);
            EXPECT_TRUE(retry(*test)->visible());
            EXPECT_EQ(gps().intervals, (std::vector<int>{2000}));
            EXPECT_EQ(gps().subscriberCount(), 1u);  // still listening for the retry
            EXPECT_TRUE(test->readingsArray.empty());
            EXPECT_EQ(test->testCounter, 0);
            // A failed test is still subscribed, so it is ended here. The 4000 this requests does
            // not reach the next case, because the intervals are cleared at the top of the loop.
            test->stopGPSTest();
        }
    }
}

TEST_F(TestGPS, TicksWriteTheirLinesEveryThreeSeconds) {
    auto test = hold<TestGPSController>();
    const QString authored = signal(*test);
    EXPECT_FALSE(retry(*test)->visible());
    EXPECT_EQ(gps().requestedUpdateInterval(), 2000);
    t.advance(2999);
    EXPECT_EQ(signal(*test), authored);
    t.advance(1);
    EXPECT_EQ(signal(*test), "TEST #1: GPS SIGNAL");
    t.advance(3000);
    EXPECT_EQ(signal(*test), "TEST #1: GPS SIGNAL\nTEST #2: ACCURACY");
    EXPECT_EQ(test->testCounter, 2);
}

TEST_F(TestGPS, RetryDecidesNineSecondsAfterTheTapOnReadingsSinceTheFailure) {
    auto test = hold<TestGPSController>();
    fix(1000);  // alone it fails the first test, and it must not count at the retry
    t.advance(9000);
    ASSERT_EQ(signal(*test), kFailed);
    t.advance(5000);
    fix(20);  // while the button waits
    // The long wait shows that the nine seconds start at the tap and not at the failure.
    t.advance(40000);
    ASSERT_TRUE(t.stage().tapObject(retry(*test)));
    EXPECT_FALSE(retry(*test)->visible());
    EXPECT_EQ(signal(*test), "PLEASE WAIT...");
    t.advance(2999);
    EXPECT_EQ(signal(*test), "PLEASE WAIT...");
    t.advance(1);
    EXPECT_EQ(signal(*test), "TEST #1: GPS SIGNAL");
    fix(20);
    t.advance(5999);
    EXPECT_TRUE(holder->calls.isEmpty());
    // Both readings of 20 count, the one before the tap and the one after it. Had the first 1000
    // stayed, the mean of the three would be 346 and the retry would fail.
    EXPECT_EQ(test->readingsArray, (std::vector<double>{20, 20}));
    t.advance(1);
    EXPECT_EQ(holder->calls, QStringList{"GPSReady"});
    // The retry requests no second 2000, since that interval stayed in force after the failure.
    EXPECT_EQ(gps().intervals, (std::vector<int>{2000, 4000}));
}

TEST_F(TestGPS, ARetryThatFailsAgainOffersTheButtonAgain) {
    auto test = hold<TestGPSController>();
    t.advance(9000);
    ASSERT_TRUE(t.stage().tapObject(retry(*test)));
    EXPECT_FALSE(t.stage().tapObject(retry(*test)));  // hidden until the next decision
    fix(150);
    fix(150);
    t.advance(9000);
    EXPECT_EQ(signal(*test), kFailed);
    EXPECT_TRUE(retry(*test)->visible());
    EXPECT_TRUE(holder->calls.isEmpty());
    EXPECT_EQ(gps().intervals, (std::vector<int>{2000}));
}

TEST_F(TestGPS, StopEndsTheTestForGoodInEveryState) {
    enum class State { Testing, Failed, Passed };
    for (State state : {State::Testing, State::Failed, State::Passed}) {
        SCOPED_TRACE(static_cast<int>(state));
        holder->calls.clear();
        holder->removeChildren();
        gps().intervals.clear();
        auto test = hold<TestGPSController>();
        if (state == State::Passed) {
            fix(10);
            fix(10);
        }
        // 4000 ms lies between the first and the second tick; 9000 lands on the decision.
        t.advance(state == State::Testing ? 4000 : 9000);
        const QString shown = signal(*test);
        const bool buttonShown = retry(*test)->visible();
        const QStringList callsBefore = holder->calls;
        const auto readingsBefore = test->readingsArray;

        test->stopGPSTest();
        // Stopping requests 4000 in each state, even after a pass that already did so, which is
        // why the passed case lists it twice.
        EXPECT_EQ(gps().requestedUpdateInterval(), 4000);
        EXPECT_EQ(gps().subscriberCount(), 0u);
        fix(10);
        fix(10);
        t.advance(30000);
        EXPECT_EQ(test->readingsArray, readingsBefore);
        EXPECT_EQ(signal(*test), shown);  // no tick came
        EXPECT_EQ(retry(*test)->visible(), buttonShown);
        EXPECT_EQ(holder->calls, callsBefore);
        if (state == State::Failed) {
            // The button stays on screen, but a stopped test does not start again.
            ASSERT_TRUE(buttonShown);
            EXPECT_TRUE(t.stage().tapObject(retry(*test)));
            t.advance(10000);
            EXPECT_EQ(signal(*test), shown);
            EXPECT_TRUE(holder->calls.isEmpty());
        }
        if (state == State::Passed) {
            EXPECT_EQ(gps().intervals, (std::vector<int>{2000, 4000, 4000}));
        }
    }
}

TEST_F(TestGPS, ATestDestroyedMidwayLeavesTheSourceClean) {
    {
        auto test = hold<TestGPSController>();
        t.advance(1000);
        // The holder lets go here and the local reference ends with the block, so the controller
        // is gone after one second, before its first tick.
        holder->removeChildren();
    }
    t.advance(0);
    fix(10);
    EXPECT_EQ(gps().subscriberCount(), 0u);
    t.advance(20000);
    EXPECT_TRUE(holder->calls.isEmpty());
}

TEST_F(TestGPS, StopLeavesOtherListenersOfANewSourceAlone) {
    auto test = hold<TestGPSController>();
    auto first = GlobalData::geo;
    // The global source is swapped while the test still listens to the old one. The stop has to
    // act on the source it subscribed to; going by the current global would leave a listener
    // behind on the first.
    GlobalData::geo = t.location().create();
    qv::Subscription other = GlobalData::geo->subscribe([](const qv::LocationFix&) {});
    test->stopGPSTest();
    EXPECT_EQ(first->subscriberCount(), 0u);
    EXPECT_EQ(GlobalData::geo->subscriberCount(), 1u);
}

}  // namespace
}  // namespace quorvel::testing
