// The player menu against a local game service: greeting, own standing and count-up, top list,
// scroller, profiles and the play button, and what broken answers leave alone.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "service/player_menu_screen_controller.h"
#include "service/player_profile_screen.h"
#include "service/top_list_view.h"
#include "standing_fixture.h"

using namespace quorvel;
using Fault = dev::GameService::Fault;

class PlayerMenu : public quorvel::test::StandingFixture {
protected:
    // Four players; runner7 is second of four with one won game of 15 points and 3 stars.
    qint64 fourPlayers() {
        // The order of adding matters: tests take Alpha as accounts()[0] and Charlie as
        // accounts()[3]. The scores 900, 15, 10 and 5 put the list in the same order.
        addPlayer("Alpha", "a", {900});
        const qint64 me = addPlayer("runner7", "p+/=w", {15}, 1, 3);
        addPlayer("Bravo", "b", {10});
        addPlayer("Charlie", "c", {5});
        // Must come before the menu is opened, which greets the signed-in player and asks for the
        // standing with this name and password.
        signIn("runner7", "p+/=w");
        return me;
    }
};

TEST_F(PlayerMenu, GreetsThePlayerAndAsksForTheStandingByNameAndPassword) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    // The greeting shows the name in capitals, while the request below sends it as signed in.
    EXPECT_EQ(textOf(*menu, "welcome_txt"), "HELLO RUNNER7!");
    EXPECT_EQ(textOf(*menu, "topPlayers_txt"), "TOP PLAYERS - " + service.monthName());
    EXPECT_TRUE(shown(*menu, "myRankLoaderTop_mc"));
    EXPECT_TRUE(shown(*menu, "myRankLoaderBot_mc"));
    EXPECT_TRUE(t.stage().touchPointMode());
    answersArrive();
    const auto asked = service.requestsTo("mr.php5");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "POST");
    EXPECT_EQ(asked[0].body, "var1=runner7&var2=p%2B%2F%3Dw");  // the name, not the e-mail address
    // A dotted name reaches a child inside a child.
    for (const char* name : {"rank_txt", "score_txt", "games_txt", "trophies_txt", "stars_txt", "myRankMeterBar_mc",
                             "myRankMeterBar_mc.myRankMeterBar_gfx", "play_btn", "profile_btn"})
        EXPECT_NE(menu->childByName(name), nullptr) << name;
}

TEST_F(PlayerMenu, CountUpShowsTwentyThreeStepsThenAsksForTheTopList) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    // The texts keep their authored content until the first step.
    EXPECT_EQ(textOf(*menu, "score_txt"), "-");
    EXPECT_FALSE(shown(*menu, "myRankLoaderTop_mc"));
    EXPECT_TRUE(shown(*menu, "myRankLoaderBot_mc"));
    auto* needle = menu->childByName("myRankMeterBar_mc.myRankMeterBar_gfx");
    QStringList scores, beeps;
    // Each pass moves the clock by one 50 ms step, so entry n of either list belongs to tick n.
    for (int tick = 1; tick <= 23; ++tick) {
        const int before = plays("ShortBeepSound");
        t.advance(50);
        scores << textOf(*menu, "score_txt");
        if (plays("ShortBeepSound") > before) beeps << QString::number(tick);
    }
    EXPECT_EQ(scores.join(' '), "2 4 6 8 9 9 10 10 11 11 12 12 13 13 13 14 14 14 14 14 14 14 15");
    // A beep comes only on a step that changes the shown score. Tick 5 goes from 8 to 9 and beeps;
    // tick 6 shows 9 again and is silent. That makes 11 beeps in 23 steps.
    EXPECT_EQ(beeps.join(' '), "1 2 3 4 5 7 9 11 13 16 23");
    EXPECT_EQ(textOf(*menu, "rank_txt"), "2");
    EXPECT_EQ(textOf(*menu, "games_txt"), "1");
    // Trophies are padded to two digits and stars get one decimal.
    EXPECT_EQ(textOf(*menu, "trophies_txt"), "01");
    EXPECT_EQ(textOf(*menu, "stars_txt"), "3.0");
    EXPECT_EQ(needle->rotation(), 113);  // second of four
    EXPECT_EQ(menu->rankPercentage, 113);
    answersArrive();
    EXPECT_TRUE(service.requestsTo("tr.php5").empty()) << "the top list waits for the end of the count-up";
    // All values are final after tick 23. One more tick finds nothing left to count, stops the
    // timer and sends the list request, without another beep.
    t.advance(50);  // tick 24
    EXPECT_FALSE(menu->countingTimer.running());
    answersArrive();
    const auto listed = service.requestsTo("tr.php5");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].method, "GET");
    EXPECT_TRUE(
        QString::fromLatin1(listed[0].target).contains(QRegularExpression("^/tarvolin/tr\\.php5\\?nocache=\\d{13}$")))
        << listed[0].target.toStdString();
    EXPECT_EQ(textOf(*menu, "score_txt"), "15");
    EXPECT_EQ(plays("ShortBeepSound"), 11);
}

TEST_F(PlayerMenu, TopListIsBuiltBelowTheStandingAndRestsAtItsTop) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    countUpAndList();
    ASSERT_EQ(menu->listButtonsArray.size(), 4u);
    // The frames alternate by row index, starting with light. The player's own second row is plain
    // dark like any other second row.
    const QStringList frames = {"light", "dark", "light", "dark"};
    const QStringList names = {"Alpha", "runner7", "Bravo", "Charlie"};
    for (int i = 0; i < 4; ++i) {
        const auto& row = *menu->listButtonsArray[std::size_t(i)];
        EXPECT_EQ(row.currentLabel(), frames[i]);
        EXPECT_EQ(textOf(row, "name_txt"), names[i]);
        EXPECT_EQ(textOf(row, "rank_txt"), QString::number(i + 1));
        EXPECT_EQ(row.y(), 40 * i);
        EXPECT_EQ(row.parent(), menu->myRankListContainer_mc.get());
    }
    EXPECT_EQ(textOf(*menu->listButtonsArray[1], "score_txt"), "15");
    EXPECT_EQ(textOf(*menu->listButtonsArray[1], "trophies_txt"), "01");
    EXPECT_FALSE(shown(*menu, "myRankLoaderBot_mc"));
    EXPECT_EQ(info->currentLabel(), "myrank");
    // Container and mask at the window's top, the scroller beside them, all above the layout.
    auto& list = *menu->myRankListContainer_mc;
    // The container starts at the window's top edge, so row i appears at 320 + 40 * i on the menu.
    EXPECT_EQ(pos(list), QPointF(0, 320));
    EXPECT_EQ(pos(*menu->myRankContainerMask_mc), QPointF(0, 320));
    EXPECT_EQ(list.mask(), menu->myRankContainerMask_mc.get());
    // The height of the visible window, not of the four rows, which take up only 160 px.
    EXPECT_EQ(menu->containerOriginalHeight, 400);
    EXPECT_EQ(pos(*menu->myRankScreenScroller_mc), QPointF(449, 320));
    const int n = menu->numChildren();
    // Container, mask and scroller are the last three children in this order, so the scroller is
    // drawn over the list.
    EXPECT_EQ(menu->childIndex(&list), n - 3);
    EXPECT_EQ(menu->childIndex(menu->myRankContainerMask_mc.get()), n - 2);
    EXPECT_EQ(menu->childIndex(menu->myRankScreenScroller_mc.get()), n - 1);
    // The menu never marks or scrolls to the player's own row.
    t.advance(3000);
    EXPECT_EQ(list.y(), 320);
    EXPECT_EQ(knob(*menu)->y(), 6);
    for (const auto& row : menu->listButtonsArray) EXPECT_NE(row->currentLabel(), "flash");
    // Each exchange was made once.
    EXPECT_EQ(service.requestsTo("mr.php5").size(), 1u);
    EXPECT_EQ(service.requestsTo("tr.php5").size(), 1u);
}

TEST_F(PlayerMenu, RowsShowTheirAttributesAsReceived) {
    fourPlayers();
    // With this fault the service answers with the text given to setGarbage, here a well-formed
    // list, so the test decides each attribute.
    service.setFault("tr.php5", Fault::Garbage);
    service.setGarbage(R"(<?xml version="1.0"?>
<top>
  <p p_id="42" p_n="Zed" r="07" sc="1200" t="5" st="2.5" g="9"/>
  <note>skipped</note>
  <p p_id="43" p_n="Yan &amp; Co" r="8" sc="1100" t="12" st="5" g="9"/>
  <p p_id="44"/>
</top>)");
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    countUpAndList();
    ASSERT_EQ(menu->listButtonsArray.size(), 3u);
    const auto& rows = menu->listButtonsArray;
    EXPECT_EQ(textOf(*rows[0], "rank_txt"), "07");
    EXPECT_EQ(textOf(*rows[1], "name_txt"), "Yan & Co");
    EXPECT_EQ(textOf(*rows[0], "trophies_txt"), "05");
    EXPECT_EQ(textOf(*rows[1], "trophies_txt"), "12");
    // A missing trophy count shows a bare "0", without the padding that turns "5" into "05".
    EXPECT_EQ(textOf(*rows[2], "trophies_txt"), "0");
    EXPECT_EQ(textOf(*rows[2], "name_txt"), "");
    EXPECT_EQ(rows[0]->player_id, "42");
    // Only p elements count as rows. The skipped note takes no index, so the third p is row 2 and
    // gets the light frame.
    EXPECT_EQ(rows[2]->currentLabel(), "light");
    // The stars mask moves right from its authored place by 14 px per star.
    const double authored = RankingListButton().childByName("rankingListStarsMask_mc")->x();
    EXPECT_EQ(rows[0]->childByName("rankingListStarsMask_mc")->x(), authored + 35);
    EXPECT_EQ(rows[1]->childByName("rankingListStarsMask_mc")->x(), authored + 70);
    EXPECT_EQ(rows[2]->childByName("rankingListStarsMask_mc")->x(), authored);
}

TEST_F(PlayerMenu, RowTapOpensThatPlayersProfileOverEverything) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    countUpAndList();
    ASSERT_EQ(info->currentLabel(), "myrank");
    const qint64 alpha = service.accounts()[0].id;
    ASSERT_TRUE(t.stage().tapObject(menu->listButtonsArray[0].get()));
    ASSERT_TRUE(menu->playerProfileScreen_mc);
    // playerId is a double, so the account's integer id is converted for the comparison.
    EXPECT_EQ(menu->playerProfileScreen_mc->playerId, double(alpha));
    // The last child is drawn on top, so the profile covers the list and scroller too.
    EXPECT_EQ(menu->childIndex(menu->playerProfileScreen_mc.get()), menu->numChildren() - 1);
    EXPECT_EQ(pos(*menu->playerProfileScreen_mc), QPointF(0, 0));
    EXPECT_EQ(info->currentLabel(), "off");
    EXPECT_EQ(plays("Beep1Sound"), 1);
    // Another row replaces the open profile: one at a time.
    menu->playerProfileScreen_mc->setVisible(false);  // the shell profile draws nothing; let the tap through
    // This copy keeps the old profile alive after the menu lets go of it, so its parent can still
    // be checked and its address cannot be reused by the new one.
    const auto first = menu->playerProfileScreen_mc;
    ASSERT_TRUE(t.stage().tapObject(menu->listButtonsArray[3].get()));
    EXPECT_NE(menu->playerProfileScreen_mc, first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(menu->playerProfileScreen_mc->playerId, double(service.accounts()[3].id));
    int profiles = 0;
    // Counts among the real children: a replaced profile left in the display list would go
    // unnoticed if only the member were checked.
    for (const auto& c : menu->children()) profiles += dynamic_cast<PlayerProfileScreen*>(c.get()) != nullptr;
    EXPECT_EQ(profiles, 1);
    // The profile's close button asks the menu to take it away.
    auto* profile = menu->playerProfileScreen_mc.get();
    hostOf<ProfileHolder>(profile)->closePlayerProfile();
    EXPECT_FALSE(menu->playerProfileScreen_mc);
    EXPECT_EQ(menu->childIndex(profile), -1);
    menu->closePlayerProfile();  // nothing open: nothing happens
    // Rows stay tappable.
    EXPECT_TRUE(menu->listButtonsArray[0]->hasTapHandler());
}

TEST_F(PlayerMenu, PlayStartsTheRunBeforeAnyAnswer) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    // Set by hand so that the "off" below can only come from the tap.
    info->gotoAndStop("myrank");
    ASSERT_TRUE(t.stage().tapObject(menu->childByName("play_btn")));
    EXPECT_EQ(holder->calls, QStringList{"playGame"});
    EXPECT_EQ(plays("Beep1Sound"), 1);
    EXPECT_EQ(info->currentLabel(), "off");
    EXPECT_FALSE(menu->childByName("play_btn")->hasTapHandler());
    // The button lost its handler with the first tap, so a double tap cannot start two runs.
    t.stage().tapObject(menu->childByName("play_btn"));
    EXPECT_EQ(holder->calls.size(), 1);
}

TEST_F(PlayerMenu, OwnProfileButtonListensOnceTheStandingHasCome) {
    const qint64 me = fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    // The profile needs the player id from the standing. Until that arrives the tap opens nothing
    // and makes no sound.
    ASSERT_TRUE(t.stage().tapObject(menu->childByName("profile_btn")));
    EXPECT_FALSE(menu->playerProfileScreen_mc);
    EXPECT_EQ(plays("Beep1Sound"), 0);
    answersArrive();
    ASSERT_TRUE(t.stage().tapObject(menu->childByName("profile_btn")));
    ASSERT_TRUE(menu->playerProfileScreen_mc);
    EXPECT_EQ(menu->playerProfileScreen_mc->playerId, double(me));
    EXPECT_EQ(plays("Beep1Sound"), 1);
    // The list comes while the profile is open: it goes below the profile, which stays on top.
    countUpAndList();
    ASSERT_TRUE(menu->myRankScreenScroller_mc);
    EXPECT_EQ(menu->childIndex(menu->playerProfileScreen_mc.get()), menu->numChildren() - 1);
    EXPECT_LT(menu->childIndex(menu->myRankScreenScroller_mc.get()), menu->numChildren() - 1);
    EXPECT_TRUE(menu->childByName("profile_btn")->hasTapHandler());
}

TEST_F(PlayerMenu, UnusableStandingLeavesBothLoadersTurning) {
    const struct {
        const char* what;
        Fault fault;
        const char* password;
    } cases[] = {
        {"no player id (wrong password)", Fault::None, "wrong"},
        {"error page", Fault::Garbage, "p+/=w"},
        {"status 500", Fault::Status500, "p+/=w"},
        {"connection dropped", Fault::DropConnection, "p+/=w"},
    };
    // The accounts are added once and shared by the passes; only the fault and the sign-in change.
    fourPlayers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault stays set until cleared, and requests pile up across passes. Without these two
        // calls one case could affect the next, and the request check below would count earlier
        // passes.
        service.clearFaults();
        service.clearRequests();
        if (c.fault != Fault::None) service.setFault("mr.php5", c.fault);
        signIn("runner7", c.password);
        auto menu = open<PlayerMenuScreenController>();
        answersArrive();
        auto* circle = menu->childByName("myRankLoaderBot_mc.loadingCircle_mc");
        ASSERT_TRUE(circle);
        // The angle is taken after the answer, so the later comparison shows that the loader goes
        // on turning once the standing has failed.
        const double turned = circle->rotation();
        t.advance(3000);
        answersArrive();
        EXPECT_TRUE(shown(*menu, "myRankLoaderTop_mc"));
        EXPECT_TRUE(shown(*menu, "myRankLoaderBot_mc"));
        EXPECT_LT(circle->rotation(), turned);
        // The circle turns in steps of 50 towards lower angles. fmod keeps the sign, but a
        // negative zero still equals 0.
        EXPECT_EQ(std::fmod(circle->rotation(), 50.0), 0);
        EXPECT_EQ(textOf(*menu, "rank_txt"), "-");
        EXPECT_EQ(menu->childByName("myRankMeterBar_mc.myRankMeterBar_gfx")->rotation(), 0);
        EXPECT_FALSE(menu->countingTimer.running());
        EXPECT_TRUE(service.requestsTo("tr.php5").empty());
        EXPECT_FALSE(menu->childByName("profile_btn")->hasTapHandler());
        // Starting a run does not depend on the standing, so the play button works in each of
        // these cases.
        ASSERT_TRUE(t.stage().tapObject(menu->childByName("play_btn")));
        // takeLast empties the list again for the next pass.
        EXPECT_EQ(holder->calls.takeLast(), "playGame");
        holder->removeChild(menu.get());
    }
}

TEST_F(PlayerMenu, BrokenTopListChangesNothing) {
    const struct {
        const char* what;
        Fault fault;
        bool errorPage;
    } cases[] = {{"malformed markup", Fault::Garbage, false},
                 {"status 500", Fault::Status500, false},
                 {"dropped", Fault::DropConnection, false},
                 {"error page that never closes", Fault::None, true}};
    fourPlayers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fault and quirk are both set in each pass, so the last case runs with the fault back at
        // None and the error page as its only trouble.
        service.setFault("tr.php5", c.fault);
        service.setQuirks({.xmlErrorPage = c.errorPage});
        // An earlier screen state must not decide the info check below: it shows that a broken
        // list does not switch the info to "myrank".
        info->turnOffScreen();
        auto menu = open<PlayerMenuScreenController>();
        answersArrive();
        countUpAndList();
        t.advance(1000);
        EXPECT_TRUE(shown(*menu, "myRankLoaderBot_mc"));
        // Neither container nor scroller exists after a broken answer, so there is no half-built
        // list and the loader stays.
        EXPECT_FALSE(menu->myRankListContainer_mc);
        EXPECT_FALSE(menu->myRankScreenScroller_mc);
        EXPECT_EQ(info->currentLabel(), "off");
        EXPECT_EQ(textOf(*menu, "score_txt"), "15");  // the standing stays as counted up
        holder->removeChild(menu.get());
    }
}

TEST_F(PlayerMenu, EmptyTopListStillBuildsWindowAndScroller) {
    fourPlayers();
    service.setFault("tr.php5", Fault::Garbage);
    // A root element without rows is a valid list, unlike the broken answers above: the loader
    // goes and the window is built.
    service.setGarbage("<?xml version=\"1.0\"?><ranking month=\"January\"/>");
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    countUpAndList();
    ASSERT_TRUE(menu->myRankListContainer_mc);
    EXPECT_TRUE(menu->listButtonsArray.empty());
    EXPECT_EQ(menu->myRankListContainer_mc->mask(), menu->myRankContainerMask_mc.get());
    EXPECT_FALSE(shown(*menu, "myRankLoaderBot_mc"));
    EXPECT_EQ(info->currentLabel(), "myrank");
    ASSERT_TRUE(knob(*menu));
    // The knob moves freely from 0 to 100, but a list no taller than its window has no distance to
    // travel and stays at 320.
    dragKnob(*menu, {100});
    EXPECT_EQ(knob(*menu)->y(), 100);
    EXPECT_EQ(menu->myRankListContainer_mc->y(), 320);
}

TEST_F(PlayerMenu, KnobDragsTheListWithinItsEnds) {
    fiftyPlayersWithMeAt(7);
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    countUpAndList();
    ASSERT_EQ(menu->listButtonsArray.size(), 50u);
    ASSERT_EQ(menu->myRankListContainer_mc->height(), 2000);
    auto& list = *menu->myRankListContainer_mc;
    // No drag has ended yet: the first drag starts from 0, not from the knob's resting 6.
    dragKnob(*menu, {20}, false);
    EXPECT_EQ(knob(*menu)->y(), 20);
    // The knob is 14 px below its top of 6, and 14 / 392 * 1600 = 57 px of list.
    EXPECT_EQ(list.y(), 320 - 57);
    t.stage().touchMove(QPointF(10, 330));  // any touch point moves it, anywhere on the stage
    EXPECT_EQ(knob(*menu)->y(), 6);
    EXPECT_EQ(list.y(), 320);
    t.stage().touchEnd(QPointF(10, 330));
    EXPECT_EQ(menu->scrollerLastPosition, 6);
    // The first move goes past the upper end and stops at 6, the second past the lower end and
    // stops at 398. There the list is at 320 - 1600 = -1280.
    dragKnob(*menu, {-40, 3000});
    EXPECT_EQ(knob(*menu)->y(), 398);
    EXPECT_EQ(list.y(), -1280);
    EXPECT_EQ(menu->scrollerLastPosition, 398);
    // The next drag goes on from there; moves after the finger is lifted do nothing.
    dragKnob(*menu, {-196});
    EXPECT_EQ(knob(*menu)->y(), 202);
    // 398 - 196 = 202 is the middle of the knob's way, so the list is at the middle of its own:
    // 320 - 800 = -480.
    EXPECT_EQ(list.y(), -480);
    t.stage().touchMove(QPointF(464, 100));
    EXPECT_EQ(knob(*menu)->y(), 202);
    // Dragging the list itself moves nothing.
    const QPointF onRow(200, 500);
    t.stage().touchBegin(onRow);
    t.stage().touchMove(onRow + QPointF(0, 80));
    t.stage().touchEnd(onRow + QPointF(0, 80));
    EXPECT_EQ(list.y(), -480);
}

TEST_F(PlayerMenu, KillAllStopsTheCountUpForGood) {
    fourPlayers();
    auto menu = open<PlayerMenuScreenController>();
    answersArrive();
    for (int i = 0; i < 3; ++i) t.advance(50);
    // Three steps in, the third value of the sequence 2, 4, 6.
    EXPECT_EQ(textOf(*menu, "score_txt"), "6");
    menu->killAll();
    EXPECT_FALSE(menu->countingTimer.running());
    // The whole count-up takes 24 ticks of 50 ms, or 1200 ms, so a timer still running would have
    // finished and asked for the list.
    t.advance(3000);
    answersArrive();
    EXPECT_EQ(textOf(*menu, "score_txt"), "6");
    EXPECT_TRUE(service.requestsTo("tr.php5").empty());
    // A stopped menu ignores an answer that comes in afterwards.
    auto late = open<PlayerMenuScreenController>();
    // Here the stop comes before the answer. The standing arrives but is not applied: the upper
    // loader stays and no count-up starts.
    late->killAll();
    answersArrive();
    t.advance(3000);
    EXPECT_TRUE(shown(*late, "myRankLoaderTop_mc"));
    EXPECT_FALSE(late->countingTimer.running());
}

TEST_F(PlayerMenu, AnswerForADestroyedMenuIsDropped) {
    fourPlayers();
    // Holds the standing back so that the menu can be gone before it comes.
    service.setFault("mr.php5", Fault::Late, 100);
    {
        auto menu = open<PlayerMenuScreenController>();
        menu->killAll();
        // The holder lets go here and the test's own reference ends with the block, so nothing in
        // the test keeps the menu alive.
        holder->removeChild(menu.get());
    }
    t.advance(50);  // the removed menu is destroyed at the end of the pass
    answersArrive();
    t.advance(2000);
    // The request did go out once. Its answer finds no menu, so no count-up runs and no list is
    // asked for.
    EXPECT_EQ(service.requestsTo("mr.php5").size(), 1u);
    EXPECT_TRUE(service.requestsTo("tr.php5").empty());
}
