#pragma once
// The slide menu: a strip at the bottom of the stage that opens upwards, in one of three states.

#include <QString>

#include "app/screen_host.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class MenuScreen : public qv::MovieClip, public ScreenHost {
public:
    MenuScreen();
    // Shows the state's frame label: "pregame", "withstop" or "nostop". Called by Engine and the
    // run screen; does not change the tree.
    void showState(const QString& state);
    QString state() const { return currentLabel(); }
};

}  // namespace quorvel
