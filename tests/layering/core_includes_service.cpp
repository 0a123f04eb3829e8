// Must not compile: What every screen shares knows no screen above it.
#include "service/protocol.h"
