#pragma once
// The guide: four pages of instructions with page buttons and a close button.

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class GuideScreenController : public qv::MovieClip {
public:
    GuideScreenController();

private:
    void showPage(int page);
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
