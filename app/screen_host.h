#pragma once
// The callbacks a screen makes on the screen that holds it (its display parent).
//
// Each holder overrides the callbacks it offers. A screen calls them on its parent through
// hostOf(this); in every callback except initGameOver and disableStar the holder removes the
// calling screen, so the caller must touch nothing of itself once the call returns.

#include <QString>
#include <memory>

#include "platform/display/display_object.h"

namespace quorvel {

class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual void loginComplete() {}
    virtual void versionExpired() {}
    virtual void closeLoginScreen() {}
    virtual void closeGuideScreen() {}
    virtual void closeRegisterScreen() {}
    virtual void registrationCompleted() {}
    virtual void closeRecoverScreen() {}
    virtual void playGame() {}
    virtual void restartGame() {}
    virtual void stopGame() {}
    virtual void GPSReady() {}
    virtual void initGameOver(const QString& reason) { (void)reason; }
    virtual void disableStar() {}
    virtual void closeShareBox() {}
    virtual void closePlayerProfile() {}
};

// Removes a held screen from its holder and drops the holder's reference; nothing when none is
// held. The screen itself is destroyed once the handler running now has returned.
template <class T> void discardChild(qv::DisplayObject& holder, std::shared_ptr<T>& screen) {
    if (!screen) return;
    holder.removeChild(screen.get());
    screen.reset();
}

// The holder of a screen, or null when it is not held by a ScreenHost.
inline ScreenHost* hostOf(const qv::DisplayObject* screen) {
    return screen ? dynamic_cast<ScreenHost*>(screen->parent()) : nullptr;
}

}  // namespace quorvel
