// Must not compile: The service screens sit below the run screen.
#include "run/game_controller.h"
