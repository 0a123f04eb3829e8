#pragma once
// Uniform random numbers in [0, 1). Production draws from the system's unpredictable source;
// tests inject fixed sequences (platform/testing/scripted_random.h).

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

}  // namespace qv
