// The event loop on virtual time: timers, held-up ticks and deferred calls.
#include <gtest/gtest.h>

#include "platform/testing/test_runtime.h"
#include "platform/time/timer.h"

using namespace qv;

// Timers and posted calls run here on a virtual clock, so minutes pass without waiting and each
// tick time is exact. Handlers record the time or a count while advance() or runPending() drives
// the scheduler. The TestRuntime comes first in each test, so it outlives the timers.
TEST(Scheduler, RepeatingTimerTicksInOrderOverLongVirtualSpans) {
    TestRuntime t;
    Timer timer(100);
    std::vector<Millis> ticks;
    timer.setHandler([&] { ticks.push_back(t.scheduler().now()); });
    timer.start();
    timer.start();  // a running timer is not started twice
    // 32 minutes are 1,920,000 ms, which at 100 ms a tick makes 19,200 ticks.
    t.advance(32 * 60 * 1000);
    ASSERT_EQ(ticks.size(), 19200u);
    EXPECT_EQ(ticks.front(), 100);
    EXPECT_EQ(ticks.back(), 1920000);
}

TEST(Scheduler, HeldUpTickIsDeliveredOnceLateAndKeepsItsPhase) {
    TestRuntime t;
    Timer timer(100);
    std::vector<Millis> ticks;
    timer.setHandler([&] { ticks.push_back(t.scheduler().now()); });
    timer.start();
    t.advance(100);
    // The jump passes the ticks due from 200 to 1500 without running them; they collapse into one
    // at 1550, and the next comes at 1600, not 1650.
    t.scheduler().jumpTo(1550);
    t.scheduler().runPending();
    t.advance(100);
    EXPECT_EQ(ticks, (std::vector<Millis>{100, 1550, 1600}));
}

TEST(Scheduler, StopIsIdempotentAndOneShotStopsForGood) {
    TestRuntime t;
    Timer once(1000, 1);
    int fired = 0;
    once.setHandler([&] { ++fired; });
    once.start();
    t.advance(5000);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once.running());
    once.stop();
    once.stop();
    Timer rep(100);
    rep.setHandler([&] {
        ++fired;
        rep.stop();
    });
    rep.start();
    t.advance(1000);
    EXPECT_EQ(fired, 2);
}

TEST(Scheduler, PostedCallsRunLaterNeverInside) {
    TestRuntime t;
    std::vector<int> order;
    t.scheduler().post([&] {
        order.push_back(1);
        t.scheduler().post([&] { order.push_back(3); });
        order.push_back(2);
    });
    EXPECT_TRUE(order.empty());
    t.scheduler().runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    t.scheduler().runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Scheduler, DestroyedTimerOwnerNeverTicks) {
    TestRuntime t;
    int fired = 0;
    {
        auto timer = std::make_unique<Timer>(100);
        timer->setHandler([&] { ++fired; });
        timer->start();
        // One tick falls at 100 and the next is pending for 200 when the timer is destroyed.
        t.advance(150);
    }
    t.advance(1000);
    EXPECT_EQ(fired, 1);
}
