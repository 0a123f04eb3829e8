// Profile texts.
#include "service/profile_texts.h"

#include <cmath>

#include "platform/display/text_field.h"

namespace quorvel {

// Turns service values into the profile's display texts; a whole star count gains a decimal, so 4
// gives "4.0", while 4.5 stays as it is.
QString profileStarsText(double stars) {
    const QString text = qv::shortestDecimal(stars);
    return std::isfinite(stars) && stars == std::floor(stars) ? text + ".0" : text;
}

QString profileTrophiesText(double trophies) {
    const QString text = qv::shortestDecimal(trophies);
    return trophies < 10 ? "0" + text : text;
}

// Cuts by position, so the date must start year-month-day: "2012-05-17" gives "17/05/2012".
QString profileDateText(const QString& dateCreated) {
    return dateCreated.mid(8, 2) + "/" + dateCreated.mid(5, 2) + "/" + dateCreated.left(4);
}

QString profileTrophyFlag(const QString& trophies) { return trophies == "1" ? "YES" : "NO"; }

}  // namespace quorvel
