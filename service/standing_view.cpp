// The own standing's arithmetic and texts.
#include "service/standing_view.h"

#include <QLocale>
#include <cmath>

#include "service/service_answer.h"

namespace quorvel {

namespace {

// Shortest text that reads back as the same number, never with an exponent.
QString decimalText(double v) {
    // Handled apart because QString::number would write these as "nan" and "inf".
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (v == 0) v = 0;  // no "-0"
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// Taking off half a place puts the player in the middle of their own slot: rank 2 of 4 gives
// 0.375, then 67.5 floored to 67, so 113 degrees. First place is tested first, so a sole player
// gets 180 rather than 0.
double rankMeterAngle(double rank, double totalPlayers) {
    if (rank == 1) return 180;
    if (rank == totalPlayers) return 0;
    const double a = 100 * (rank - 0.5);
    const double b = a / totalPlayers;
    const double t = b / 100;
    return 180 - std::floor(180 * t);
}

double nextCountUpCounter(double c) {
    if (c <= 6) return c + 2;
    if (c <= 8) return c + 1;
    if (c <= 13) return c + 0.5;
    if (c <= 14) return c + 0.25;
    return c + 0.125;
}

QString plainWholeText(double v) { return decimalText(v); }

QString twoDigitTrophies(double n) {
    const QString digits = plainWholeText(n);
    return n < 10 ? QStringLiteral("0") + digits : digits;
}

// The finiteness test is needed because infinity equals its own floor and would otherwise read
// "Infinity.0".
QString oneDecimalStars(double stars) {
    const double v = std::trunc(stars * 10) / 10;
    const QString text = decimalText(v);
    return std::isfinite(v) && v == std::floor(v) ? text + QStringLiteral(".0") : text;
}

// Everything but the stars is floored to whole numbers: at f = 8/15 a score of 1000 shows 533.
// Stars keep their fraction until oneDecimalStars() cuts it.
CountUpStep countUpStep(const OwnStanding& s, double meterAngle, double f) {
    CountUpStep step;
    step.rank = plainWholeText(std::floor(textToNumber(s.rank) * f));
    step.score = plainWholeText(std::floor(textToNumber(s.score) * f));
    step.games = plainWholeText(std::floor(textToNumber(s.games) * f));
    step.trophies = twoDigitTrophies(std::floor(textToNumber(s.trophies) * f));
    step.stars = oneDecimalStars(textToNumber(s.stars) * f);
    step.meterRotation = std::floor(meterAngle * f);
    return step;
}

}  // namespace quorvel
