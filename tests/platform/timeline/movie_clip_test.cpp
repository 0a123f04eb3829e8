// Timelines: labels, stops, frame scripts, children per frame and the frame loop.
#include <gtest/gtest.h>

#include "platform/testing/test_runtime.h"
#include "platform/timeline/library.h"
#include "platform/timeline/movie_clip.h"

using namespace qv;

namespace {
// Parses a small JSON symbol, builds a MovieClip from it and drives the clip on virtual time. The
// clip advances while it is on the stage and playing, and holds at a stop from the symbol or one
// added in code. A goto moves it at once, together with the children of the target frame. A parse
// error fails the test with its text.
std::shared_ptr<Symbol> symbol(const char* json) {
    QStringList errors;
    auto s = Library::parseSymbol(json, "test.json", errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    return s;
}
// Ten frames with a stop at 5, so a clip played from frame 1 never reaches "end" at 8 without a
// goto.
const char* kClip = R"({"name":"T","frames":10,"labels":{"play":3,"end":8},"stops":[5],
  "children":[{"name":"always_mc","sprite":true},
              {"name":"late_txt","text":{"value":"hi","w":50,"h":20},"frames":[3,6]},
              {"name":"moving_mc","sprite":true,"keys":[{"frame":1,"x":0},{"frame":10,"x":90}]}]})";
}  // namespace

TEST(Timeline, PlaysStopsAtAuthoredStopAndLoops) {
    TestRuntime t;
    auto mc = std::make_shared<MovieClip>(symbol(kClip));
    t.stage().addChild(mc);
    t.advance(1000);
    EXPECT_EQ(mc->currentFrame(), 5);
    EXPECT_FALSE(mc->isPlaying());
    // Frame 5 lies in the stretch that "play" opens at frame 3, but no label sits on frame 5
    // itself, so the frame label is empty.
    EXPECT_EQ(mc->currentLabel(), "play");
    EXPECT_EQ(mc->currentFrameLabel(), "");
    mc->gotoAndPlay("end");
    EXPECT_EQ(mc->currentFrameLabel(), "end");
    t.advance(100);  // 8 -> 9 -> 10 -> 1
    EXPECT_EQ(mc->currentFrame(), 1);
}

TEST(Timeline, ChildrenOfTheTargetFrameExistRightAfterAGoto) {
    TestRuntime t;
    auto mc = std::make_shared<MovieClip>(symbol(kClip));
    EXPECT_EQ(mc->childByName("late_txt"), nullptr);
    mc->gotoAndStop("play");
    ASSERT_NE(mc->childByName("late_txt"), nullptr);
    EXPECT_EQ(mc->child<TextField>("late_txt")->text(), "hi");
    mc->gotoAndStop(7);
    EXPECT_EQ(mc->childByName("late_txt"), nullptr);
    // Frame 7 is 6 of the 9 steps from frame 1 to frame 10, so x is 90 * 6 / 9 = 60.
    EXPECT_DOUBLE_EQ(mc->childByName("moving_mc")->x(), 60);
}

TEST(Timeline, StopRegisteredInTheConstructorHoldsFrameOne) {
    TestRuntime t;
    auto mc = std::make_shared<MovieClip>(symbol(kClip));
    mc->addStop(1);
    t.stage().addChild(mc);
    t.advance(500);
    EXPECT_EQ(mc->currentFrame(), 1);
}

TEST(Timeline, FrameScriptsRunOnEntryAndAnUnknownLabelIsATracedNoOp) {
    TestRuntime t;
    auto mc = std::make_shared<MovieClip>(symbol(kClip));
    std::vector<int> seen;
    // Frame 4 is passed once on the way to the stop at 5, so the script runs once.
    mc->addFrameScript(4, [&] { seen.push_back(mc->currentFrame()); });
    t.stage().addChild(mc);
    t.advance(1000);
    EXPECT_EQ(seen, std::vector<int>{4});
    mc->gotoAndStop("nowhere");
    EXPECT_EQ(mc->currentFrame(), 5);
    EXPECT_TRUE(t.traces().lines.filter("unknown frame label nowhere").size() == 1);
}

TEST(Timeline, OffStageClipDoesNotAdvanceButEnterFrameRunsWhileStill) {
    TestRuntime t;
    auto mc = std::make_shared<MovieClip>(symbol(kClip));
    t.advance(500);
    EXPECT_EQ(mc->currentFrame(), 1);
    int frames = 0;
    mc->stop();
    mc->addEnterFrame([&] { ++frames; });
    t.stage().addChild(mc);
    t.advance(1000);
    EXPECT_EQ(mc->currentFrame(), 1);
    // The lower bound leaves a little room in the count of frames that fit in one second.
    EXPECT_GE(frames, 29);
}
