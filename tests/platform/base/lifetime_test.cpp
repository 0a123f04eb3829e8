// Weak handles and self-ending subscriptions: the lifetime token, the subscription handle, and
// the stage's touch listeners and a location source's subscribers that hand them out.
#include <gtest/gtest.h>

#include "platform/base/lifetime_token.h"
#include "platform/base/subscription.h"
#include "platform/display/stage.h"
#include "platform/testing/scripted_location_source.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

TEST(LifetimeToken, GuardsExpireWhenTheTokenGoesIsRenewedOrEnded) {
    std::weak_ptr<const void> fromGone;
    {
        LifetimeToken token;
        fromGone = token.guard();
        EXPECT_FALSE(fromGone.expired());
    }
    EXPECT_TRUE(fromGone.expired());

    LifetimeToken token;
    const auto old = token.guard();
    token.renew();
    EXPECT_TRUE(old.expired()) << "a renewal outdates the guards given so far";
    const auto fresh = token.guard();
    EXPECT_FALSE(fresh.expired()) << "and guards taken afterwards live";
    token.end();
    EXPECT_TRUE(fresh.expired());
    EXPECT_TRUE(token.guard().expired()) << "an ended token hands out only expired guards";
}

TEST(Subscription, EndsExactlyOnceWhicheverWayItGoes) {
    int ends = 0;
    auto counting = [&ends] { return Subscription([&ends] { ++ends; }); };
    {
        Subscription s = counting();
        EXPECT_TRUE(s.active());
    }
    EXPECT_EQ(ends, 1) << "destroyed";

    Subscription s = counting();
    s.reset();
    s.reset();
    EXPECT_FALSE(s.active());
    EXPECT_EQ(ends, 2) << "reset, twice";

    s = counting();
    Subscription moved = std::move(s);
    EXPECT_FALSE(s.active());  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
    EXPECT_EQ(ends, 2) << "a move hands the subscription on without ending it";
    moved = counting();
    EXPECT_EQ(ends, 3) << "assigning over a handle ends its old subscription";
    moved = std::move(moved);
    EXPECT_TRUE(moved.active()) << "self-assignment keeps it";
    moved = Subscription();
    EXPECT_EQ(ends, 4);
    EXPECT_FALSE(Subscription().active());
}

TEST(StageTouchListeners, HeardWhileTheirHandleLivesAndNoMoreOnceEndedMidTouch) {
    TestRuntime t;
    Stage& stage = t.stage();
    std::vector<QString> heard;
    Subscription second;
    Subscription first = stage.addTouchMoveListener([&](QPointF) {
        heard.push_back("first");
        second.reset();  // the later listener hears nothing of this move
    });
    second = stage.addTouchMoveListener([&](QPointF) { heard.push_back("second"); });
    Subscription end;
    end = stage.addTouchEndListener([&](QPointF) {
        heard.push_back("end");
        end.reset();  // a listener may end itself
    });
    stage.touchMove({10, 10});
    stage.touchEnd({10, 10});
    stage.touchEnd({10, 10});
    EXPECT_EQ(heard, (std::vector<QString>{"first", "end"}));
    first.reset();
    stage.touchMove({20, 20});
    EXPECT_EQ(heard.size(), 2u);
    t.runtime().shutdown();
}

TEST(StageTouchListeners, AHandleThatOutlivesItsStageEndsQuietly) {
    TestRuntime t;
    Subscription outliving;
    {
        auto stage = std::make_shared<Stage>();
        outliving = stage->addTouchMoveListener([](QPointF) {});
    }
    outliving.reset();  // the sanitizer build catches a touch of the stage that has gone
    EXPECT_FALSE(outliving.active());
    t.runtime().shutdown();
}

TEST(LocationSubscribers, OneEndedByAnotherDuringADeliveryHearsNothingMore) {
    TestRuntime t;
    auto src = std::make_shared<ScriptedLocationSource>();
    int firstHeard = 0, secondHeard = 0;
    Subscription second;
    Subscription first = src->subscribe([&](const LocationFix&) {
        ++firstHeard;
        second.reset();
    });
    second = src->subscribe([&](const LocationFix&) { ++secondHeard; });
    EXPECT_EQ(src->subscriberCount(), 2u);
    src->push(makeFix(1, 2, 5, 1, 0));
    t.advance(10);
    EXPECT_EQ(firstHeard, 1);
    EXPECT_EQ(secondHeard, 0);
    EXPECT_EQ(src->subscriberCount(), 1u);
    // A source that goes first leaves its handles to end quietly.
    src.reset();
    first.reset();  // the sanitizer build catches a touch of the source that has gone
    t.runtime().shutdown();
}

}  // namespace
}  // namespace qv
