// The month's top list and its scroller, as numbers and texts.
#include "service/top_list_view.h"

#include <algorithm>
#include <cmath>

#include "service/service_answer.h"

namespace quorvel {

QString rowFrameLabel(int k) { return k % 2 == 1 ? QStringLiteral("light") : QStringLiteral("dark"); }

QString rowTrophiesText(const QString& trophies) {
    return textToNumber(trophies) < 10 ? QStringLiteral("0") + trophies : trophies;
}

double starsMaskOffset(const QString& stars) {
    const double offset = std::floor(kStarsWidth * (textToNumber(stars) / kMaxStars));
    return std::isfinite(offset) ? offset : 0;
}

double knobForDrag(double touchY, double startTouchY, double lastKnob) {
    const double p = touchY - startTouchY + lastKnob;
    return std::clamp(p, kKnobTop, kKnobBottom);
}

double listYForKnob(double k, double listHeight, double windowHeight) {
    const double share = (k - kKnobTop) / kKnobTravel;
    return kListTop - std::floor((listHeight - windowHeight) * share);
}

int ownRowIndex(const std::vector<TopListRow>& rows, const QString& ownRank) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rank == ownRank) return int(i);
    return -1;
}

RankPositionMove rankPositionMove(double rowY, double windowHeight, double listHeight) {
    const double range = listHeight - windowHeight;
    RankPositionMove m;
    if (rowY > windowHeight && rowY > range) {
        // The row lies in the list's last window: show the end of the list.
        m.moveList = true;
        m.listY = kListTop - range;
        m.knobY = kKnobBottom;
    } else if (rowY > windowHeight) {
        // Bring the row to the top of the window; the knob goes where a drag would show that.
        m.moveList = true;
        m.listY = kListTop - rowY;
        m.knobY = std::floor(kKnobTravel * (rowY / range)) + kKnobTop;
    } else {
        // The row is in the first window already (one starting right at its lower edge too).
        m.knobY = kKnobTop;
    }
    return m;
}

}  // namespace quorvel
