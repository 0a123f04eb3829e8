// Must not compile: a guide's holder offers closing the guide, nothing else.
#include "core/screen_host.h"

void tapPlay(const qv::DisplayObject* guide) { quorvel::hostOf<quorvel::GuideHolder>(guide)->playGame(); }
