// The score bar and the distance bar: five-digit score, stars, level labels, metres left and
// the runner along the bar.
#include "platform/motion/tween.h"
#include "run/distance_bar_controller.h"
#include "run/score_bar_controller.h"

#include <cmath>

#include "hud_test_holder.h"

namespace quorvel::testing {
namespace {

using ScoreBar = HudTest;
using DistanceBar = HudTest;

TEST_F(ScoreBar, ScoreInFiveDigitsUpToAWholeRunsPoints) {
    auto bar = hold<ScoreBarController>();
    EXPECT_EQ(textOf(*bar, "score_txt"), "00000");
    bar->updateScore(10);
    EXPECT_EQ(textOf(*bar, "score_txt"), "00010");
    bar->updateScore(140);
    EXPECT_EQ(textOf(*bar, "score_txt"), "00150");
    // Every ring and checkpoint of all five levels.
    double all = 0;
    for (int level = 1, factor = 1; level <= 5; ++level, factor *= 3) all += (10 + 20 + 50) * factor;
    bar->updateScore(all - 150);
    EXPECT_EQ(bar->score, 9680);
    EXPECT_EQ(textOf(*bar, "score_txt"), "09680");
    bar->updateScore(-20000);
    EXPECT_EQ(textOf(*bar, "score_txt"), "00000");
    bar->updateScore(std::nan(""));  // never from the run, but it must not break the bar
    EXPECT_EQ(textOf(*bar, "score_txt"), "00000");
}

TEST_F(ScoreBar, EachStarShowsItsFrameAndStaysThere) {
    auto bar = hold<ScoreBarController>();
    auto* stars = bar->child<qv::MovieClip>("scoreBarStars_mc");
    ASSERT_NE(stars, nullptr);
    t.advance(1000);
    EXPECT_EQ(stars->currentFrame(), 1);  // the authored first frame until the first star
    for (int n = 1; n <= 5; ++n) {
        bar->addStar();
        EXPECT_EQ(bar->stars, n);
        EXPECT_EQ(stars->currentFrameLabel(), "star" + QString::number(n));
        t.advance(1000);
        EXPECT_EQ(stars->currentFrameLabel(), "star" + QString::number(n));
    }
    const QStringList levels = {"level1", "level2", "level3", "level4", "level5"};
    auto* levelClip = bar->child<qv::MovieClip>("scoreBarLevels_mc");
    ASSERT_NE(levelClip, nullptr);
    for (const auto& label : levels) EXPECT_GT(levelClip->frameOfLabel(label), 0) << label.toStdString();
    t.advance(1000);
    EXPECT_EQ(levelClip->currentFrame(), 1);  // the run screen switches it, never the bar
}

TEST_F(DistanceBar, MetresLeftAndRunnerTargetsFollowTheBarsArithmetic) {
    struct Case {
        double levelMeters, km;
        const char* left;
        double runnerX;
    };
    const std::vector<Case> cases = {
        {150, 0.0505, "0099", 130}, {150, 0.14, "0010", 290},    {150, 0.0, "0150", 39},
        {150, 0.075, "0075", 174},  {150, 0.15, "0000", 309},    {150, 0.2, "0000", 309},
        {2400, 0.0, "2400", 39},    {2400, 2.3955, "0004", 308}, {300, 5000.0, "0000", 309},
    };
    auto bar = hold<DistanceBarController>();
    auto* runner = bar->childByName("tarvolin_mc");
    ASSERT_NE(runner, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levelMeters) + " m, " + std::to_string(c.km) + " km");
        bar->updateDistanceStatus(c.levelMeters, c.km);
        EXPECT_EQ(textOf(*bar, "metersleft_txt"), c.left);
        t.advance(1000);
        EXPECT_EQ(runner->x(), c.runnerX);
    }
}

TEST_F(DistanceBar, RunnerEasesOutTowardsItsTargetInOneSecond) {
    auto bar = hold<DistanceBarController>();
    auto* runner = bar->childByName("tarvolin_mc");
    bar->updateLevelBar(1);
    bar->updateDistanceStatus(150, 0.0505);
    t.advance(200);
    const double early = runner->x();
    EXPECT_GT(early, 39 + (130 - 39) * 0.5);  // an ease-out covers most of the way early
    EXPECT_LT(early, 130);
    t.advance(800);
    EXPECT_EQ(runner->x(), 130);
    // A new distance starts from where the runner is.
    bar->updateDistanceStatus(150, 0.14);
    t.advance(1000);
    EXPECT_EQ(runner->x(), 290);
}

TEST_F(DistanceBar, LevelStartPutsTheRunnerBackAndKeepsItThere) {
    auto bar = hold<DistanceBarController>();
    auto* runner = bar->childByName("tarvolin_mc");
    bar->updateLevelBar(1);
    bar->updateDistanceStatus(150, 0.16);
    t.advance(300);  // the runner is still under way to the end of the bar
    ASSERT_GT(runner->x(), 39);
    bar->updateLevelBar(2);
    EXPECT_EQ(runner->x(), 39);
    t.advance(2000);
    EXPECT_EQ(runner->x(), 39);
    EXPECT_EQ(textOf(*bar, "metersleft_txt"), "0000");  // labels only; the metres keep their text
}

TEST_F(DistanceBar, LevelLabelsLeadToTheGoal) {
    auto bar = hold<DistanceBarController>();
    const std::vector<std::pair<QString, QString>> labels = {
        {"LEVEL 1", "LEVEL 2"}, {"LEVEL 2", "LEVEL 3"}, {"LEVEL 3", "LEVEL 4"},
        {"LEVEL 4", "LEVEL 5"}, {"LEVEL 5", "GOAL!"},
    };
    for (int level = 1; level <= 5; ++level) {
        bar->updateLevelBar(level);
        EXPECT_EQ(textOf(*bar, "leftLevel_txt"), labels[level - 1].first);
        EXPECT_EQ(textOf(*bar, "rightLevel_txt"), labels[level - 1].second);
    }
}

TEST_F(DistanceBar, ADistanceThatIsNotANumberChangesNothing) {
    auto bar = hold<DistanceBarController>();
    auto* runner = bar->childByName("tarvolin_mc");
    bar->updateDistanceStatus(150, 0.075);
    t.advance(1000);
    bar->updateDistanceStatus(150, std::nan(""));
    t.advance(1000);
    EXPECT_EQ(textOf(*bar, "metersleft_txt"), "0075");
    EXPECT_EQ(runner->x(), 174);
}

}  // namespace
}  // namespace quorvel::testing
