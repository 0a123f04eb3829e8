// The headless driver plays scripts against the real game on virtual time.
#include <gtest/gtest.h>

#include "tools/lib/game_driver.h"

using quorvel::dev::GameDriver;

TEST(Driver, PlaysTheTitleAndGuideScript) {
    GameDriver d;
    QStringList out;
    const bool ok = d.runFile(QV_SOURCE_DIR "/tests/data/title_and_guide.drv", [&](const QString& l) { out << l; });
    EXPECT_TRUE(ok) << d.lastError().toStdString();
    EXPECT_EQ(d.find("guideScreen_mc"), nullptr);  // closed again
}

TEST(Driver, ReportsTheFailingLineAndUnknownCommands) {
    GameDriver d;
    EXPECT_FALSE(d.run({"start", "expect-label titleScreen_mc idle"}, {}));
    EXPECT_TRUE(d.lastError().startsWith("line 2: titleScreen_mc is on")) << d.lastError().toStdString();
    GameDriver e;
    EXPECT_FALSE(e.run({"jump around"}, {}));
    EXPECT_EQ(e.lastError(), "line 1: unknown command jump");
    EXPECT_EQ(quorvel::dev::splitArguments(R"(type txt_username "a b" c)"), (QStringList{"type", "txt_username", "a b", "c"}));
}

TEST(Driver, DumpListsNamesLabelsAndTexts) {
    GameDriver d;
    ASSERT_TRUE(d.run({"start", "wait 100"}, {}));
    const QString tree = d.dumpTree();
    EXPECT_TRUE(tree.contains("titleScreen_mc frame=")) << tree.toStdString();
    EXPECT_TRUE(tree.contains("title_txt text=\"QUORVEL\""));
}

TEST(Driver, PlaysWholeGamesFromScriptsAndRecordedTracks) {
    // Each script signs in against a local game service and plays on virtual time.
    for (const char* script : {"login_to_run.drv", "level1_replay.drv", "walk_too_slow.drv", "car_too_fast.drv"}) {
        GameDriver d;
        const bool ok = d.runFile(QString(QV_SOURCE_DIR "/tests/data/") + script, {});
        EXPECT_TRUE(ok) << script << ": " << d.lastError().toStdString();
    }
}

TEST(Driver, PlaysAWholeFiveLevelGameToTheUpdatedStanding) {
    GameDriver d;
    const bool ok = d.runFile(QV_SOURCE_DIR "/tests/data/five_level_win.drv", {});
    EXPECT_TRUE(ok) << d.lastError().toStdString();
}
