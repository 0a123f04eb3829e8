// The end of a run as a player meets it, played by the headless driver: stop, result, share box,
// rank screen.
#include <gtest/gtest.h>

#include "tools/lib/game_driver.h"

using quorvel::dev::GameDriver;

TEST(DriverShareFlow, AStoppedRunReachesTheShareBoxAndTheRankScreen) {
    GameDriver d;
    const bool ok = d.runFile(QV_SOURCE_DIR "/tests/data/stop_to_share.drv", {});
    ASSERT_TRUE(ok) << d.lastError().toStdString();
    const auto& opened = d.runtime().app().opened;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, "_blank");
    const QString feed = d.runtime().settings().value("feedDialogAddress");
    EXPECT_TRUE(opened[0].first.startsWith(feed + "?")) << opened[0].first.toStdString();
    EXPECT_EQ(d.find("shareScreen_mc"), nullptr) << "continue closed the box";
}
