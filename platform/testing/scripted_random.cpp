// Fixed random sequences for tests.
#include "platform/testing/scripted_random.h"

namespace qv {

double ScriptedRandom::next() {
    if (!queue_.empty()) {
        const double v = queue_.front();
        queue_.pop_front();
        return v;
    }
    return double(fallback_() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace qv
