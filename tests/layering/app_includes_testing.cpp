// Must not compile: The app ships without the test backends.
#include "platform/testing/memory_storage.h"
