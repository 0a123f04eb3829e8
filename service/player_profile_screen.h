#pragma once
// A player's profile: totals and past games with their map pictures.

#include "platform/timeline/movie_clip.h"

namespace quorvel {

class PlayerProfileScreen : public qv::MovieClip {
public:
    // Made with the player's id by the player menu's profile button or a top-list row.
    explicit PlayerProfileScreen(double playerId);
    double playerId = 0;
};

}  // namespace quorvel
