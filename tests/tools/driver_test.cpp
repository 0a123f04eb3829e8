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
    // The second command has to fail, so the title must not be on the label idle right after the
    // start.
    EXPECT_FALSE(d.run({"start", "expect-label titleScreen_mc idle"}, {}));
    EXPECT_TRUE(d.lastError().startsWith("line 2: titleScreen_mc is on")) << d.lastError().toStdString();
    GameDriver e;
    EXPECT_FALSE(e.run({"jump around"}, {}));
    EXPECT_EQ(e.lastError(), "line 1: unknown command jump");
    // Quotes join "a b" into one argument and are themselves dropped, which lets a script type
    // text with spaces.
    EXPECT_EQ(quorvel::dev::splitArguments(R"(type txt_username "a b" c)"),
              (QStringList{"type", "txt_username", "a b", "c"}));
}

TEST(Driver, RefusesToStartWithAGameServiceInClearText) {
    GameDriver d;
    // Both commands share one run, so the false result alone does not say why it failed; the word
    // https in the message does. The address comes from a block reserved for documentation.
    EXPECT_FALSE(d.run({"setting serverBaseAddress http://198.51.100.7:9", "start"}, {}));
    EXPECT_TRUE(d.lastError().contains("https")) << d.lastError().toStdString();
}

TEST(Driver, DumpListsNamesLabelsAndTexts) {
    GameDriver d;
    ASSERT_TRUE(d.run({"start", "wait 100"}, {}));
    const QString tree = d.dumpTree();
    EXPECT_TRUE(tree.contains("titleScreen_mc frame=")) << tree.toStdString();
    EXPECT_TRUE(tree.contains("title_txt text=\"QUORVEL\""));
}

TEST(Driver, RefusesWhatAFingerCannotReach) {
    GameDriver d;
    // The checks below share this one signed-in game and build on each other, so their order
    // matters.
    ASSERT_TRUE(d.runFile(QV_SOURCE_DIR "/tests/data/sign_in.drv", {})) << d.lastError().toStdString();
    ASSERT_TRUE(d.command("wait 2000") && d.command("idle"));
    // The closed slide menu's buttons lie below the screen.
    EXPECT_FALSE(d.command("tap restartGame_btn"));
    // A false result could also mean an unknown name; the message shows that the button was found
    // but out of reach.
    EXPECT_TRUE(d.lastError().contains("off the stage")) << d.lastError().toStdString();
    // Row 11 lies below the list's window, row 12 under the menu's handle; row 13 does not exist.
    EXPECT_TRUE(d.find("myRankListContainer_mc[11]"));
    // The row was found just before, so this refusal is about reach and not about a missing row.
    EXPECT_FALSE(d.command("tap myRankListContainer_mc[11]"));
    EXPECT_FALSE(d.command("tap myRankListContainer_mc[12]"));
    EXPECT_FALSE(d.find("myRankListContainer_mc[13]"));
    EXPECT_FALSE(d.command("tap-at 240 800"));
    // None of the refused taps above may have opened a profile on the way.
    EXPECT_EQ(d.find("playerProfileScreen_mc"), nullptr);
    // A finger at a row's place opens its player's profile.
    EXPECT_TRUE(d.command("tap-at 100 420")) << d.lastError().toStdString();
    EXPECT_TRUE(d.command("idle"));
    EXPECT_TRUE(d.command("expect-text playerProfileScreen_mc.name_txt HILLCLIMB")) << d.lastError().toStdString();
    // A sound check counts only what played after the previous check.
    EXPECT_TRUE(d.command("expect-sound Beep1Sound"));
    EXPECT_FALSE(d.command("expect-sound Beep1Sound"));
    EXPECT_FALSE(d.command("expect-opened http://127.0.0.1:*")) << "nothing opened yet";
}

TEST(Driver, ClearsAnInputField) {
    GameDriver d;
    // Text is typed first because a field that was empty from the start would pass the last check
    // even if clear did nothing.
    ASSERT_TRUE(d.run({"start", "tap skip_btn", "tap start_btn", "type txt_password abc", "clear txt_password",
                       "expect-text txt_password \"\""},
                      {}))
        << d.lastError().toStdString();
}

TEST(Driver, PlaysTheSlideMenuScrollerAndProfileScripts) {
    for (const char* script : {"slide_menu.drv", "scroller.drv", "other_profile.drv"}) {
        // A new driver for each script, and EXPECT instead of ASSERT, so one failing script does
        // not keep the others from running.
        GameDriver d;
        const bool ok = d.runFile(QString(QV_SOURCE_DIR "/tests/data/") + script, {});
        EXPECT_TRUE(ok) << script << ": " << d.lastError().toStdString();
    }
}

TEST(Driver, PlaysWholeGamesFromScriptsAndRecordedTracks) {
    // Each script signs in against a local game service and plays on virtual time.
    for (const char* script : {"login_to_run.drv", "level1_replay.drv", "walk_too_slow.drv", "car_too_fast.drv"}) {
        GameDriver d;
        // The QString around the literal is needed: the path and the script name are both plain
        // character pointers, which cannot be added.
        const bool ok = d.runFile(QString(QV_SOURCE_DIR "/tests/data/") + script, {});
        EXPECT_TRUE(ok) << script << ": " << d.lastError().toStdString();
    }
}

TEST(Driver, PlaysAWholeFiveLevelGameToTheUpdatedStanding) {
    GameDriver d;
    // The steps and their expectations are in the script; on failure the last error says where it
    // stopped.
    const bool ok = d.runFile(QV_SOURCE_DIR "/tests/data/five_level_win.drv", {});
    EXPECT_TRUE(ok) << d.lastError().toStdString();
}
