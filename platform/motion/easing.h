#pragma once
// Easing curves over t in [0, 1]: linear, quadratic, exponential, elastic and back, each in,
// out and in-out, with the usual parameters (back overshoot 1.70158; elastic amplitude 1,
// period 0.3, or 0.45 for in-out).

namespace qv {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
};

// The tweening layer's default easing: quadratic ease-out.
constexpr Ease kDefaultEase = Ease::QuadOut;

double ease(Ease e, double t);

}  // namespace qv
