#pragma once
// The month's top list and its scroller, as numbers and texts: row frames and texts, the stars
// mask offset, the knob's range and the list position for a knob position, and where the rank
// screen scrolls to show the player's own row. Pure functions, no display code.

#include <QString>
#include <vector>

#include "service/xml_answers.h"

namespace quorvel {

// The list window: the list rests with its top at y kListTop of the screen; the scroller sits
// to the right of the rows.
inline constexpr double kListTop = 320;
inline constexpr double kScrollerX = 449;
// The knob's y in the scroller: kKnobTop shows the list's first rows, kKnobBottom its last.
inline constexpr double kKnobTop = 6;
inline constexpr double kKnobBottom = 398;
inline constexpr double kKnobTravel = kKnobBottom - kKnobTop;  // 392
// A row's stars graphic is kStarsWidth wide for five stars.
inline constexpr double kStarsWidth = 70;
inline constexpr double kMaxStars = 5;
// The rank screen's scroll to the own row.
inline constexpr int kRankPositionTweenMs = 2000;

// Row k, counted from 1: odd rows "light", even rows "dark", so the rows alternate.
QString rowFrameLabel(int k);
// The trophies attribute with a "0" before counts under 10; a missing attribute shows "0".
QString rowTrophiesText(const QString& trophies);
// How far right of its authored x the stars mask moves for a stars attribute: 14 px per star,
// floored (35 for 2.5). Nothing that reads as no number moves it (0).
double starsMaskOffset(const QString& stars);

// The knob position for a drag: where the finger is now against where it touched the knob,
// added to where the last drag left the knob, held inside the knob's range.
double knobForDrag(double touchY, double startTouchY, double lastKnob);
// The list's y for a knob position k, with H the list's height now and H0 the window's height:
// kListTop at the top of the range, kListTop - floor(H - H0) at its end; rows that fit never move.
double listYForKnob(double k, double listHeight, double windowHeight);

// The first row whose rank text is exactly the own rank text ("5" and "05" differ); -1 when none.
int ownRowIndex(const std::vector<TopListRow>& rows, const QString& ownRank);

// Where the rank screen moves list and knob to bring the own row (at y rowY in the list) into view.
struct RankPositionMove {
    bool moveList = false;  // false: the list stays where it is
    double listY = kListTop;
    double knobY = kKnobTop;
};
RankPositionMove rankPositionMove(double rowY, double windowHeight, double listHeight);

}  // namespace quorvel
