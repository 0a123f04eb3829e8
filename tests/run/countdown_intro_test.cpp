// The countdown intro's chain: appear big and dark, hold, settle back; a new intro takes over.
#include <gtest/gtest.h>

#include "platform/display/stage.h"
#include "platform/testing/test_runtime.h"
#include "run/countdown_intro.h"

using namespace quorvel;

namespace {

class CountdownIntroTest : public ::testing::Test {
protected:
    CountdownIntroTest() {
        clock->setPosition(CountdownIntro::kRestX, CountdownIntro::kRestY);
        caption->setPosition(kCaptionRest, 40);
        caption->setAlpha(0);
        t.stage().addChild(clock);
        t.stage().addChild(caption);
    }
    ~CountdownIntroTest() override { t.runtime().shutdown(); }

    void expectAtRest(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(clock->x(), 130, 1e-9);
        EXPECT_NEAR(clock->y(), 230, 1e-9);
        EXPECT_NEAR(clock->scaleX(), 1, 1e-9);
        EXPECT_NEAR(clock->scaleY(), 1, 1e-9);
        EXPECT_NEAR(clock->alpha(), 1, 1e-9);
        EXPECT_EQ(clock->colorTransform(), qv::ColorTransform::tint(0xFFFFFF, 1));
        EXPECT_NEAR(caption->alpha(), 0, 1e-9);
        EXPECT_NEAR(caption->x(), kCaptionRest, 1e-9);
    }
    void expectHeldBig(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(clock->x(), 24, 1e-9);
        EXPECT_NEAR(clock->y(), 472, 1e-9);
        EXPECT_NEAR(clock->scaleX(), 2, 1e-9);
        EXPECT_NEAR(clock->scaleY(), 2, 1e-9);
    }

    static constexpr double kCaptionRest = 55;
    qv::TestRuntime t;
    std::shared_ptr<qv::Sprite> clock = std::make_shared<qv::Sprite>();
    std::shared_ptr<qv::Sprite> caption = std::make_shared<qv::Sprite>();
};

TEST_F(CountdownIntroTest, AppearsHoldsAndSettlesBackInFourPointFourSeconds) {
    CountdownIntro intro;
    auto backing = std::make_shared<qv::Sprite>();  // lies at the clock's resting place
    intro.play(clock, caption, kCaptionRest, backing);
    // At once: big, transparent, low on the map; the caption to the right of its place; the
    // backing gone from the clock's empty resting place.
    expectHeldBig("at once");
    EXPECT_EQ(clock->alpha(), 0);
    EXPECT_EQ(backing->alpha(), 0);
    EXPECT_NEAR(caption->x(), kCaptionRest + 300, 1e-9);

    t.advance(400);
    EXPECT_NEAR(caption->x(), kCaptionRest, 1e-9);
    EXPECT_NEAR(caption->alpha(), 1, 1e-9);
    t.advance(650);  // the appearance is over
    EXPECT_NEAR(clock->alpha(), 1, 1e-9);
    EXPECT_EQ(clock->colorTransform(), qv::ColorTransform::tint(0x0F2531, 1));
    expectHeldBig("holding");
    t.advance(2900);  // 3.95 s in: still held
    expectHeldBig("end of the hold");
    EXPECT_NEAR(caption->alpha(), 1, 1e-9);
    EXPECT_EQ(backing->alpha(), 0);
    t.advance(600);  // 4.55 s in all
    expectAtRest("settled");
    EXPECT_NEAR(backing->alpha(), 1, 1e-9) << "the backing comes back with the clock";
    t.advance(5000);
    expectAtRest("nothing more moves");
    EXPECT_EQ(t.runtime().tweens().count(), 0u);
}

TEST_F(CountdownIntroTest, ANewIntroTakesOverFromARunningOne) {
    CountdownIntro intro;
    intro.play(clock, caption, kCaptionRest);
    t.advance(1200);  // the first one holds
    intro.play(clock, caption, kCaptionRest);
    // The first chain would settle the clock about 4.4 s after it began; the second holds it.
    t.advance(3550);
    expectHeldBig("the first chain's settle never comes");
    t.advance(950);
    expectAtRest("the second settles");
}

TEST_F(CountdownIntroTest, CancelledOrDiscardedItStopsWhereItStands) {
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discarded" : "cancelled");
        auto intro = std::make_unique<CountdownIntro>();
        intro->play(clock, caption, kCaptionRest);
        t.advance(discard ? 500 : 1500);  // appearing, or holding
        if (discard) intro.reset();
        else intro->cancel();
        t.advance(5000);
        expectHeldBig("stopped");
        EXPECT_EQ(t.runtime().tweens().count(), 0u);
        if (intro) intro->cancel();  // harmless when none runs
    }
}

TEST_F(CountdownIntroTest, AClockThatGoesAwayEndsTheChainQuietly) {
    CountdownIntro intro;
    intro.play(clock, caption, kCaptionRest);
    t.advance(1500);
    t.stage().removeChild(clock.get());
    clock.reset();
    t.advance(5000);  // the chain's later steps find no clock and do nothing
    EXPECT_NEAR(caption->alpha(), 1, 1e-9) << "the caption is left as the chain left it";
}

}  // namespace
