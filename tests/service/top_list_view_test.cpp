// The top list's numbers: row frames and texts, the stars mask, the scroller and the own row.
#include <gtest/gtest.h>

#include "service/top_list_view.h"

using namespace quorvel;

TEST(TopListView, RowsAlternateLightAndDark) {
    EXPECT_EQ(rowFrameLabel(1), "light");
    EXPECT_EQ(rowFrameLabel(2), "dark");
    EXPECT_EQ(rowFrameLabel(3), "light");
    EXPECT_EQ(rowFrameLabel(50), "dark");
}

TEST(TopListView, TrophiesAndStarsOfARow) {
    EXPECT_EQ(rowTrophiesText("5"), "05");
    EXPECT_EQ(rowTrophiesText("12"), "12");
    EXPECT_EQ(rowTrophiesText(""), "0");  // a missing attribute
    EXPECT_EQ(rowTrophiesText("0"), "00");
    const struct {
        const char* stars;
        double offset;
    } cases[] = {{"0", 0},  {"1", 14},   {"2", 28},    {"3", 42}, {"4", 56},
                 {"5", 70}, {"2.5", 35}, {"4.99", 69}, {"", 0},   {"many", 0}};
    for (const auto& c : cases) EXPECT_EQ(starsMaskOffset(c.stars), c.offset) << c.stars;
}

TEST(TopListView, ListPositionForTheKnob) {
    // A window of 400 px and 50 rows of 40 px.
    EXPECT_EQ(listYForKnob(6, 2000, 400), 320);
    EXPECT_EQ(listYForKnob(202, 2000, 400), -480);
    EXPECT_EQ(listYForKnob(398, 2000, 400), -1280);
    EXPECT_EQ(listYForKnob(20, 2000, 400), 320 - 57);  // 1600 x 14/392 = 57.1
    // Rows that fit never move the list.
    for (double k : {6.0, 100.0, 398.0}) EXPECT_EQ(listYForKnob(k, 400, 400), 320);
}

TEST(TopListView, KnobFollowsTheFingerInsideItsRange) {
    // Nothing dragged yet: the drag starts from 0, not from the knob's resting place.
    EXPECT_EQ(knobForDrag(346, 326, 0), 20);
    EXPECT_EQ(knobForDrag(332, 326, 0), 6);
    EXPECT_EQ(knobForDrag(330, 326, 0), 6);
    EXPECT_EQ(knobForDrag(300, 326, 0), 6);
    EXPECT_EQ(knobForDrag(2000, 326, 0), 398);
    // Later drags go on from where the last one ended.
    EXPECT_EQ(knobForDrag(327, 326, 300), 301);
    EXPECT_EQ(knobForDrag(226, 326, 398), 298);
}

TEST(TopListView, OwnRowIsTheFirstWithTheSameRankText) {
    std::vector<TopListRow> rows(4);
    rows[0].rank = "1";
    rows[1].rank = "05";
    rows[2].rank = "5";
    rows[3].rank = "5";
    EXPECT_EQ(ownRowIndex(rows, "5"), 2);
    EXPECT_EQ(ownRowIndex(rows, "05"), 1);
    EXPECT_EQ(ownRowIndex(rows, "7"), -1);
    EXPECT_EQ(ownRowIndex({}, "1"), -1);
}

TEST(TopListView, RankScreenScrollsToTheOwnRow) {
    // A window of 400 px and 50 rows of 40 px: row n starts at 40 (n - 1).
    const struct {
        int row;
        bool moves;
        double listY, knobY;
    } cases[] = {
        {5, false, 320, 6},                              // in the first window
        {11, false, 320, 6},                             // starts right at the window's lower edge
        {12, true, -120, 113},                           // just below it: to the top of the window
        {31, true, -880, 300},  {41, true, -1280, 398},  // 1600 is no more than the range: to the top, which is the end
        {45, true, -1280, 398},                          // in the last window: the end of the list
    };
    for (const auto& c : cases) {
        const RankPositionMove m = rankPositionMove(40.0 * (c.row - 1), 400, 2000);
        EXPECT_EQ(m.moveList, c.moves) << "row " << c.row;
        if (m.moveList) {
            EXPECT_EQ(m.listY, c.listY) << "row " << c.row;
        }
        EXPECT_EQ(m.knobY, c.knobY) << "row " << c.row;
    }
    // Rows that fit the window: nothing to scroll.
    const RankPositionMove fit = rankPositionMove(80, 400, 400);
    EXPECT_FALSE(fit.moveList);
    EXPECT_EQ(fit.knobY, 6);
}
