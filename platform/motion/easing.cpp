// Easing curves.
#include "platform/motion/easing.h"

#include <cmath>
#include <numbers>

namespace qv {

namespace {
// Turns progress t into an eased fraction, with the ends pinned to exactly 0 and 1 before a
// formula is chosen. Elastic and back curves leave the 0 to 1 range on the way, so a caller must
// accept such values.
constexpr double kBack = 1.70158;
double elasticOut(double t, double period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double s = period / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * std::numbers::pi) / period) + 1;
}
}  // namespace

double ease(Ease e, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return -t * (t - 2);
    case Ease::QuadInOut: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    // The 0.001 cancels the 2^-10 (about 0.00098) that the power still has at t = 0; the check
    // above supplies the exact 1 at the end.
    case Ease::ExpoIn: return std::pow(2, 10 * (t - 1)) - 0.001;
    case Ease::ExpoOut: return 1 - std::pow(2, -10 * t);
    case Ease::ExpoInOut:
        return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
    case Ease::ElasticOut: return elasticOut(t, 0.3);
    case Ease::ElasticIn: return 1 - elasticOut(1 - t, 0.3);
    case Ease::ElasticInOut:
        return t < 0.5 ? 0.5 * (1 - elasticOut(1 - 2 * t, 0.45)) : 0.5 * elasticOut(2 * t - 1, 0.45) + 0.5;
    case Ease::BackIn: return t * t * ((kBack + 1) * t - kBack);
    case Ease::BackOut: {
        const double u = t - 1;
        return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::BackInOut: {
        const double s = kBack * 1.525;
        // Doubling t gives each half its own back curve: t = 0.25 makes u = 0.5 and a result near
        // -0.1.
        double u = t * 2;
        if (u < 1) return 0.5 * (u * u * ((s + 1) * u - s));
        u -= 2;
        return 0.5 * (u * u * ((s + 1) * u + s) + 2);
    }
    }
    return t;
}

}  // namespace qv
