// Must not compile: The platform knows nothing of the game.
#include "core/global_data.h"
