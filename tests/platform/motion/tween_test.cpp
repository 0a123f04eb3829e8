// Tweens: exact ends, replacement by property, zero-change tweens, deaths and easings.
#include <gtest/gtest.h>

#include "platform/motion/tween.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

// Each fixture test starts tweens on one sprite through the engine that tw() fetches from the
// global runtime, moves time on with advance, then checks the sprite's properties and how often
// completions ran. The runtime is declared before the sprite, so it is built first and destroyed
// last. The easing test at the end needs neither and calls the curves directly.
class Tweens : public ::testing::Test {
protected:
    TestRuntime t;
    std::shared_ptr<Sprite> obj = std::make_shared<Sprite>();
    TweenEngine& tw() { return rt().tweens(); }
};

TEST_F(Tweens, LandsExactlyOnTheEndValueAndCompletesOnce) {
    int done = 0;
    tw().to(obj, 1000, TweenTo().withX(309).withAlpha(0.25), Ease::ExpoOut, 0, [&] { ++done; });
    t.advance(500);
    EXPECT_GT(obj->x(), 250);
    EXPECT_LT(obj->x(), 309);
    // 500 + 600 = 1100 ms runs past the 1000 ms duration, so the exact comparisons below fail if
    // the last step extrapolates or stops short.
    t.advance(600);
    EXPECT_EQ(obj->x(), 309);
    EXPECT_EQ(obj->alpha(), 0.25);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, NewTweenOfAPropertyReplacesTheOldOneWhoseCompletionNeverRuns) {
    int oldDone = 0, newDone = 0;
    tw().to(obj, 1000, TweenTo().withX(100), Ease::Linear, 0, [&] { ++oldDone; });
    t.advance(300);
    tw().to(obj, 1000, TweenTo().withX(-50), Ease::Linear, 0, [&] { ++newDone; });
    // Long enough for both tweens to have ended, so a zero oldDone means the old completion was
    // dropped, not that it is late.
    t.advance(2000);
    EXPECT_EQ(obj->x(), -50);
    EXPECT_EQ(oldDone, 0);
    EXPECT_EQ(newDone, 1);
}

TEST_F(Tweens, PartlyReplacedTweenKeepsItsOtherPropertiesAndCompletion) {
    int done = 0;
    tw().to(obj, 1000, TweenTo().withX(100).withY(200), Ease::Linear, 0, [&] { ++done; });
    // Takes over x only. The first tween must go on with y and still complete at 1000 ms.
    tw().to(obj, 500, TweenTo().withX(7), Ease::Linear);
    t.advance(1100);
    EXPECT_EQ(obj->x(), 7);
    EXPECT_EQ(obj->y(), 200);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, ZeroChangeTweenStillRunsItsFullTime) {
    obj->setY(300);
    int done = 0;
    tw().to(obj, 3000, TweenTo().withY(300), Ease::ElasticOut, 0, [&] { ++done; });
    t.advance(2900);
    EXPECT_EQ(done, 0);
    t.advance(200);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, DirectSetDoesNotStopATweenButDestructionDoes) {
    tw().to(obj, 1000, TweenTo().withX(100), Ease::Linear);
    t.advance(200);
    obj->setX(-500);
    t.advance(900);
    EXPECT_EQ(obj->x(), 100);
    int done = 0;
    tw().to(obj, 1000, TweenTo().withX(0), Ease::Linear, 0, [&] { ++done; });
    // Drops the test's reference to the sprite. An engine that kept the sprite alive would finish
    // the tween and make done 1.
    obj.reset();
    t.advance(2000);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tw().count(), 0u);
}

TEST_F(Tweens, DelayWaitsAndTintReachesAFullColour) {
    tw().to(obj, 1000, TweenTo().withTint(0x0F2531), kDefaultEase, 500);
    // 400 ms is still inside the 500 ms delay. The next step reaches 1600 ms, past the end at 500
    // + 1000.
    t.advance(400);
    EXPECT_TRUE(obj->colorTransform().isIdentity());
    t.advance(1200);
    EXPECT_EQ(obj->colorTransform(), ColorTransform::tint(0x0F2531, 1));
    EXPECT_EQ(obj->colorTransform().rm, 0);
    EXPECT_EQ(obj->colorTransform().ro, 0x0F);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::ExpoIn, Ease::ExpoOut, Ease::ExpoInOut,
          Ease::ElasticIn, Ease::ElasticOut, Ease::ElasticInOut, Ease::BackIn, Ease::BackOut, Ease::BackInOut}) {
        // Compared exactly on purpose: a bare exponential such as 2^(10(t-1)) gives about 0.001 at
        // 0, so the ends need exact values.
        EXPECT_EQ(ease(e, 0), 0);
        EXPECT_EQ(ease(e, 1), 1);
    }
    EXPECT_GT(ease(Ease::ElasticOut, 0.1), 1.0);  // overshoots
    EXPECT_LT(ease(Ease::BackIn, 0.2), 0.0);      // pulls back first
}
