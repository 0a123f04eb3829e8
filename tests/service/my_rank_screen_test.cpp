// The rank screen after a run against a local game service: the own row flashes and list and
// knob scroll to it; with no such row nothing moves.
#include <gtest/gtest.h>

#include "service/my_rank_screen.h"
#include "service/player_profile_screen.h"
#include "standing_fixture.h"

using namespace quorvel;
using Fault = dev::GameService::Fault;

class RankScreen : public quorvel::test::StandingFixture {
protected:
    // The order is fixed: the standing has to arrive before the count-up can run, and the list is
    // asked for only when the count-up ends. The rows exist only after the last step.
    std::shared_ptr<MyRankScreen> openAndList() {
        auto s = open<MyRankScreen>();
        answersArrive();
        countUpAndList();
        return s;
    }
    static QStringList flashing(const MyRankScreen& s) {
        QStringList rows;
        // Rows are reported from 1, so the result can be compared with a place directly.
        for (std::size_t i = 0; i < s.listButtonsArray.size(); ++i)
            if (s.listButtonsArray[i]->currentLabel() == "flash") rows << QString::number(i + 1);
        return rows;
    }
};

// What a place should lead to: whether the list gets a tween, and where list and knob stand once
// the tweens are over.
struct OwnPlace {
    int place;
    bool listMoves;
    double listY, knobY;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// OwnPlace. Without it a failure would print the struct as raw bytes.
void PrintTo(const OwnPlace& c, std::ostream* os) { *os << "own row " << c.place; }

class RankScreenScroll : public RankScreen, public ::testing::WithParamInterface<OwnPlace> {};

// Fifty rows of 40 px in a 400 px window: H0 = 400, H = 2000.
TEST_P(RankScreenScroll, OwnRowFlashesAndScrollsIntoView) {
    const OwnPlace c = GetParam();
    fiftyPlayersWithMeAt(c.place);
    auto s = openAndList();
    ASSERT_EQ(s->listButtonsArray.size(), 50u);
    EXPECT_EQ(s->containerOriginalHeight, 400);
    EXPECT_EQ(flashing(*s), QStringList{QString::number(c.place)});
    auto& list = *s->myRankListContainer_mc;
    // No time has passed since the rows were built, so both still stand at their starting places
    // even when a tween is due to move them.
    EXPECT_EQ(list.y(), 320);
    EXPECT_EQ(knob(*s)->y(), 6);
    EXPECT_EQ(qv::rt().tweens().isTweening(&list), c.listMoves);
    // The knob gets a tween even when it ends where it began. That tween's end sets
    // scrollerLastPosition, so place 5 ends with 6 and not 0.
    EXPECT_TRUE(qv::rt().tweens().isTweening(knob(*s)));
    t.advance(1000);
    EXPECT_EQ(s->scrollerLastPosition, 0) << "set only when the knob's tween ends";
    t.advance(1100);
    EXPECT_EQ(list.y(), c.listY);
    EXPECT_EQ(knob(*s)->y(), c.knobY);
    EXPECT_EQ(s->scrollerLastPosition, c.knobY);
    // The row keeps flashing for the life of the screen.
    t.advance(5000);
    EXPECT_EQ(flashing(*s), QStringList{QString::number(c.place)});
}

// The list can travel from 320 to 320 - (2000 - 400) = -1280, and the knob from 6 to 398. Row 31
// starts 30 * 40 = 1200 down, giving 320 - 1200 = -880 and 6 + 392 * 1200 / 1600 = 300. Row 45
// starts at 1760, past the 1600 limit, so both stop at their ends.
INSTANTIATE_TEST_SUITE_P(Places, RankScreenScroll,
                         ::testing::Values(OwnPlace{5, false, 320, 6},       // already in view
                                           OwnPlace{11, false, 320, 6},      // starts at the window's lower edge
                                           OwnPlace{31, true, -880, 300},    // brought to the window's top
                                           OwnPlace{45, true, -1280, 398}),  // in the last window: the end
                         [](const auto& info) { return "Place" + std::to_string(info.param.place); });

TEST_F(RankScreen, DragGoesOnFromWhereTheTweenLeftTheKnob) {
    fiftyPlayersWithMeAt(31);
    auto s = openAndList();
    t.advance(2100);
    ASSERT_EQ(knob(*s)->y(), 300);
    dragKnob(*s, {1});
    EXPECT_EQ(knob(*s)->y(), 301);
    // 295 of the knob's 392 px give 295 / 392 * 1600 = 1204 px of list, and 320 - 1204 = -884.
    EXPECT_EQ(s->myRankListContainer_mc->y(), -884);
}

TEST_F(RankScreen, DragDuringTheTweensDoesNotStopThem) {
    fiftyPlayersWithMeAt(45);
    auto s = openAndList();
    t.advance(500);
    // The tweens go on writing their own positions after this drag, so the end state is the one
    // for place 45 and the dragged position is lost.
    dragKnob(*s, {40});
    t.advance(1600);
    EXPECT_EQ(knob(*s)->y(), 398);
    EXPECT_EQ(s->myRankListContainer_mc->y(), -1280);
    EXPECT_EQ(s->scrollerLastPosition, 398);
}

TEST_F(RankScreen, RankTextsAreComparedAsTexts) {
    // The own standing says rank 5; the list has "05" and then two rows with "5".
    fiftyPlayersWithMeAt(5);
    // Only the list is replaced; the own standing still comes from the real accounts and says 5.
    service.setFault("tr.php5", Fault::Garbage);
    service.setGarbage(
        R"(<ranking><p p_id="1" p_n="A" r="05"/><p p_id="2" p_n="B" r="5"/><p p_id="3" p_n="C" r="5"/></ranking>)");
    auto s = openAndList();
    ASSERT_EQ(s->listButtonsArray.size(), 3u);
    EXPECT_EQ(flashing(*s), QStringList{"2"});  // the first "5", whoever it belongs to
    EXPECT_EQ(s->listButtonsArray[0]->currentLabel(), "light");
    EXPECT_EQ(s->listButtonsArray[2]->currentLabel(), "light");
    // The rows fit the window: the list stays and the knob goes to the top.
    t.advance(2100);
    EXPECT_EQ(s->myRankListContainer_mc->y(), 320);
    EXPECT_EQ(knob(*s)->y(), 6);
}

TEST_F(RankScreen, UnlistedPlayerMovesNothing) {
    fiftyPlayersWithMeAt(5);
    service.setFault("tr.php5", Fault::Garbage);
    QByteArray xml = "<ranking>";
    // The ranks run "01" to "020", so none equals "5" as text. Twenty rows make 800 px in a 400 px
    // window: the list could scroll, and stays put only because no row matched.
    for (int r = 1; r <= 20; ++r)
        xml += "<p p_id=\"" + QByteArray::number(100 + r) + "\" r=\"0" + QByteArray::number(r) + "\"/>";
    service.setGarbage(xml + "</ranking>");
    auto s = openAndList();
    ASSERT_EQ(s->listButtonsArray.size(), 20u);
    EXPECT_TRUE(flashing(*s).isEmpty());
    EXPECT_FALSE(qv::rt().tweens().isTweening(s->myRankListContainer_mc.get()));
    EXPECT_FALSE(qv::rt().tweens().isTweening(knob(*s)));
    t.advance(2100);
    EXPECT_EQ(s->scrollerLastPosition, 0);
    // The first drag starts from 0.
    dragKnob(*s, {20});
    EXPECT_EQ(knob(*s)->y(), 20);
}

TEST_F(RankScreen, OwnRowTapOpensTheOwnProfile) {
    const qint64 me = fiftyPlayersWithMeAt(3);
    auto s = openAndList();
    ASSERT_TRUE(t.stage().tapObject(s->listButtonsArray[2].get()));
    ASSERT_TRUE(s->playerProfileScreen_mc);
    EXPECT_EQ(s->playerProfileScreen_mc->playerId, double(me));
    EXPECT_EQ(info->currentLabel(), "off");
    s->closePlayerProfile();
    EXPECT_FALSE(s->playerProfileScreen_mc);
}

TEST_F(RankScreen, WithoutTheStandingTheListIsNeverAskedFor) {
    fiftyPlayersWithMeAt(5);
    service.setFault("mr.php5", Fault::Status500);
    auto s = open<MyRankScreen>();
    answersArrive();
    // Far longer than a count-up takes, so a list request that was merely late would show up here.
    t.advance(5000);
    answersArrive();
    EXPECT_TRUE(service.requestsTo("tr.php5").empty());
    EXPECT_TRUE(shown(*s, "myRankLoaderTop_mc"));
    EXPECT_TRUE(shown(*s, "myRankLoaderBot_mc"));
    EXPECT_FALSE(s->myRankListContainer_mc);
}

TEST_F(RankScreen, KillAllStopsTheCountUp) {
    fiftyPlayersWithMeAt(5);
    auto s = open<MyRankScreen>();
    answersArrive();
    t.advance(100);
    s->killAll();
    // Read after killAll, so a later step would show up as a difference.
    const QString shownScore = textOf(*s, "score_txt");
    t.advance(3000);
    answersArrive();
    EXPECT_EQ(textOf(*s, "score_txt"), shownScore);
    EXPECT_TRUE(service.requestsTo("tr.php5").empty());
}
