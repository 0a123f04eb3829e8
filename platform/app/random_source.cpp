// Random numbers from the system's unpredictable source.
#include "platform/app/random_source.h"

#include <cstdint>
#include <random>

namespace qv {

double SystemRandom::next() {
    static std::random_device dev;
    // 53 random bits make a uniform double in [0, 1).
    const std::uint64_t bits = (std::uint64_t(dev()) << 32 | dev()) >> 11;
    return double(bits) * (1.0 / 9007199254740992.0);
}

}  // namespace qv
