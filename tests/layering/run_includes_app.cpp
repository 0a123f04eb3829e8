// Must not compile: A run screen reaches the app only through the roles its holder offers.
#include "app/engine.h"
