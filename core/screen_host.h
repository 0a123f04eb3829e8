#pragma once
// The callbacks a screen makes on the screen that holds it (its display parent).
//
// A screen calls them on its parent through hostOf<Role>(this); in every callback except
// initGameOver and disableStar the holder removes the calling screen, so the caller must touch
// nothing of itself once the call returns.

#include <QString>
#include <memory>

#include "platform/display/display_object.h"

namespace quorvel {

// What every holder is. A holder offers the roles below that fit the screens it holds; a screen
// asks its holder for the role it needs (hostOf<Role>), so it can call nothing else on it.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
};

// The title screen's holder (Engine).
class TitleHolder : public virtual ScreenHost {
public:
    virtual void loginComplete() = 0;
    virtual void versionExpired() = 0;
};

// The login window's holder (the title screen).
class LoginHolder : public virtual ScreenHost {
public:
    virtual void loginComplete() = 0;
    virtual void versionExpired() = 0;
    virtual void closeLoginScreen() = 0;
};

// The guide's holders (the title screen, the slide menu).
class GuideHolder : public virtual ScreenHost {
public:
    virtual void closeGuideScreen() = 0;
};

// The registration window's holder (the login window).
class RegisterHolder : public virtual ScreenHost {
public:
    virtual void registrationCompleted() = 0;
    virtual void closeRegisterScreen() = 0;
};

// The recovery window's holder (the login window).
class RecoverHolder : public virtual ScreenHost {
public:
    virtual void closeRecoverScreen() = 0;
};

// The player menu's holder (Engine).
class PlayerMenuHolder : public virtual ScreenHost {
public:
    virtual void playGame() = 0;
};

// The slide menu's holder (Engine).
class MenuHolder : public virtual ScreenHost {
public:
    virtual void restartGame() = 0;
    virtual void stopGame() = 0;
};

// The player profile's holders (the player menu, the rank screen).
class ProfileHolder : public virtual ScreenHost {
public:
    virtual void closePlayerProfile() = 0;
};

// The GPS test's holder (the run screen).
class GpsTestHolder : public virtual ScreenHost {
public:
    virtual void GPSReady() = 0;
};

// The holder of the countdown and the speed bar (the run screen). reason is a GameOverReason.
class HudHolder : public virtual ScreenHost {
public:
    virtual void initGameOver(const QString& reason) = 0;
    virtual void disableStar() = 0;
};

// The share box's holders (both result screens).
class ShareBoxHolder : public virtual ScreenHost {
public:
    virtual void closeShareBox() = 0;
};

// Removes a held screen from its holder and drops the holder's reference; nothing when none is
// held. The screen itself is destroyed once the handler running now has returned.
template <class T> void discardChild(qv::DisplayObject& holder, std::shared_ptr<T>& screen) {
    if (!screen) return;
    holder.removeChild(screen.get());
    screen.reset();
}

// The holder of a screen in the given role, or null when its holder does not offer it.
template <class Role> Role* hostOf(const qv::DisplayObject* screen) {
    return screen ? dynamic_cast<Role*>(screen->parent()) : nullptr;
}

}  // namespace quorvel
