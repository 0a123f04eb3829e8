// Playing a library sound through the installed sound system.
#include "platform/sound/sound_system.h"

#include "platform/runtime.h"

namespace qv {

void Sound::play() const {
    if (!name_.isEmpty()) rt().sounds().play(name_);
}

}  // namespace qv
