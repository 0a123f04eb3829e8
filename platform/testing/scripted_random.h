#pragma once
// Test backend: replays the given numbers in order, then a fixed seeded sequence.

#include <deque>
#include <random>

#include "platform/app/random_source.h"

namespace qv {

class ScriptedRandom : public RandomSource {
public:
    void push(double v) { queue_.push_back(v); }
    double next() override;

private:
    std::deque<double> queue_;
    std::mt19937_64 fallback_{12345};
};

}  // namespace qv
