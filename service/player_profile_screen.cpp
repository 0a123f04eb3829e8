// The player profile (its exchanges come with the profile screen's own work).
#include "service/player_profile_screen.h"

namespace quorvel {

PlayerProfileScreen::PlayerProfileScreen(double id) : qv::MovieClip("PlayerProfileScreen"), playerId(id) {}

}  // namespace quorvel
