#pragma once
// Uniform random numbers in [0, 1). Production draws from the system's unpredictable source;
// tests inject fixed sequences.

#include <deque>
#include <random>

namespace qv {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;  // 0 included, 1 excluded
};

class SystemRandom : public RandomSource {
public:
    double next() override;
};

// Replays the given numbers in order, then a fixed seeded sequence.
class ScriptedRandom : public RandomSource {
public:
    void push(double v) { queue_.push_back(v); }
    double next() override;

private:
    std::deque<double> queue_;
    std::mt19937_64 fallback_{12345};
};

}  // namespace qv
