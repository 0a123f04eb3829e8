// The head-up pieces' authored symbols: they load cleanly and carry the children, labels and
// places the code relies on.
#include <QImage>

#include "platform/timeline/library.h"
#include "run/countdown_controller.h"
#include "run/distance_bar_controller.h"
#include "run/score_bar_controller.h"
#include "run/speed_bar_controller.h"
#include "run/test_gps_controller.h"

#include "hud_test_holder.h"

namespace quorvel::testing {
namespace {

// These names are used both ways in the first test: no logged line may mention one, and the
// library must hold a symbol under each. A name added here is therefore covered by both checks,
// while its children need rows in the table further down.
const QStringList kSymbols = {"ScoreBarController",  "DistanceBarController", "SpeedBarController",
                              "CountdownController", "GPSSearchScreen",       "TooSlowScreen",
                              "TooFastScreen"};

using HudArt = HudTest;

// No piece is built in this test, so the traces it reads come from setting up the runtime and
// putting the holder on the stage.
TEST_F(HudArt, SymbolsLoadWithoutFaults) {
    for (const auto& line : t.traces().lines) {
        for (const auto& name : kSymbols) EXPECT_FALSE(line.contains(name)) << line.toStdString();
        // Applies to every logged line, so a line with this word fails the test even when it
        // concerns a symbol outside the list. The match is case-sensitive.
        EXPECT_FALSE(line.contains("missing")) << line.toStdString();
    }
    for (const auto& name : kSymbols) EXPECT_TRUE(t.runtime().library().hasSymbol(name)) << name.toStdString();
}

TEST_F(HudArt, NamedChildrenAreThereWithTheirKinds) {
    enum Kind { Text, Clip };
    const std::vector<std::tuple<QString, QString, Kind>> children = {
        {"ScoreBarController", "score_txt", Text},
        {"ScoreBarController", "scoreBarLevels_mc", Clip},
        {"ScoreBarController", "scoreBarStars_mc", Clip},
        {"DistanceBarController", "tarvolin_mc", Clip},
        {"DistanceBarController", "metersleft_txt", Text},
        {"DistanceBarController", "leftLevel_txt", Text},
        {"DistanceBarController", "rightLevel_txt", Text},
        {"SpeedBarController", "mseconds_txt", Text},
        {"SpeedBarController", "speedBarPointer_mc", Clip},
        {"SpeedBarController", "speedBarMask_mc", Clip},
        {"CountdownController", "countdown_txt", Text},
        {"GPSSearchScreen", "signal_txt", Text},
        {"GPSSearchScreen", "tryAgain_btn", Clip},
        {"TooSlowScreen", "warning_txt", Text},
        {"TooFastScreen", "warning_txt", Text},
    };
    for (const auto& [symbol, name, kind] : children) {
        SCOPED_TRACE((symbol + "." + name).toStdString());
        // A plain clip made from the symbol alone: no controller code runs, so a child found here
        // was authored and not added later by a controller.
        qv::MovieClip clip(symbol);
        auto* child = clip.childByName(name);
        // Stops the whole test at the first absent child, because the casts below would report a
        // null pointer as a wrong kind.
        ASSERT_NE(child, nullptr);
        if (kind == Text) {
            EXPECT_NE(dynamic_cast<qv::TextField*>(child), nullptr);
        } else if (kind == Clip) {
            EXPECT_NE(dynamic_cast<qv::MovieClip*>(child), nullptr);
        }
    }
    qv::MovieClip gps("GPSSearchScreen");
    EXPECT_TRUE(gps.child<qv::TextField>("signal_txt")->format().multiline);
}

TEST_F(HudArt, GaugeAndRunnerRestWhereTheCodeStartsThem) {
    auto speed = hold<SpeedBarController>();
    // Compared exactly: the drawn position and the constant in the code are two copies of one
    // number, and moving either alone fails here.
    EXPECT_EQ(speed->childByName("speedBarPointer_mc")->x(), SpeedBarController::pointerStartX);
    EXPECT_EQ(speed->childByName("speedBarMask_mc")->x(), SpeedBarController::pointerStartX);
    EXPECT_TRUE(speed->childByName("speedBarMask_mc")->isMask());
    auto distance = hold<DistanceBarController>();
    EXPECT_EQ(distance->childByName("tarvolin_mc")->x(), DistanceBarController::tarvolinStartX);
    // The bars stack without gaps: score 0..48, speed 48..126, distance from 126.
    auto score = hold<ScoreBarController>();
    EXPECT_EQ(score->height(), 48);
    EXPECT_EQ(speed->height(), 78);
    for (const auto& name : {"TooSlowScreen", "TooFastScreen"}) {
        qv::MovieClip panel(name);
        // Allows 367 to 371, since the width is measured from the drawn content.
        EXPECT_NEAR(panel.width(), 369, 2) << name;
    }
}

TEST_F(HudArt, TheRunScreensHeadUpDrawsOnTheStage) {
    auto score = hold<ScoreBarController>();
    auto speed = hold<SpeedBarController>();
    speed->setY(48);
    auto distance = hold<DistanceBarController>();
    distance->setY(126);
    auto clock = hold<CountdownController>();
    clock->setPosition(130, 230);
    clock->setLevel(1);
    score->updateScore(150);
    score->addStar();
    speed->updateSpeed(3.2);
    // Has to come before the distance update, because a level start puts the runner back to the
    // left end of the bar.
    distance->updateLevelBar(1);
    // 0.06 km of 150 m leaves 90 m and sends the runner to 39 + 270 * 0.4 = 147.
    distance->updateDistanceStatus(150, 0.06);
    for (int i = 0; i < 3; ++i) speed->updateSpeed(0.3);
    auto test = hold<TestGPSController>();
    t.advance(9000);  // the test fails without fixes and shows its retry button
    const QImage image = t.renderStage();
    // Must hold before the pixel checks, as a null image has no pixels to read.
    ASSERT_FALSE(image.isNull());
    // The panel darkens the run screen; its card is navy, its retry button bright.
    const QColor card = image.pixelColor(60, 230);
    EXPECT_LT(card.lightness(), 60);
    const QColor button = image.pixelColor(160, 512);
    EXPECT_GT(button.red(), 200);
    // The variable names a directory, which must already exist because saving does not create it.
    // Without the variable no picture is written.
    if (qEnvironmentVariableIsSet("QV_HUD_SNAPSHOT")) {
        image.save(qEnvironmentVariable("QV_HUD_SNAPSHOT") + "/hud_gps.png");
        // Taking the panel off uncovers the bars and the clock for the second picture. The local
        // pointer keeps the panel alive after its removal.
        holder->removeChild(test.get());
        t.advance(1000);
        t.renderStage().save(qEnvironmentVariable("QV_HUD_SNAPSHOT") + "/hud_run.png");
    }
}

}  // namespace
}  // namespace quorvel::testing
