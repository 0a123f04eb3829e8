#pragma once
// The tips overlay for new players (total score below 100).

#include <QString>

#include "platform/timeline/movie_clip.h"

namespace quorvel {

class InfoScreenController : public qv::MovieClip {
public:
    InfoScreenController();
    // Hides the tip (frame "off"); a pause or slide under way runs on with nothing to show.
    void turnOffScreen();
    // Shows the page of that frame label after a 3 s pause, sliding into place in 1 s.
    void showScreen(const QString& label);
    int profileInfoShown = 0;
};

}  // namespace quorvel
