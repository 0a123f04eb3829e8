#pragma once
// The title: the intro with its spinning emblem, and the buttons to log in, read the guide,
// quit or skip the intro. Holds the login window and the guide.

#include <memory>

#include "core/screen_host.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class LoginScreenController;
class GuideScreenController;

class TitleScreenController : public qv::MovieClip, public LoginHolder, public GuideHolder {
public:
    TitleScreenController();
    ~TitleScreenController() override;
    // Relayed from the login window; each removes the window, then asks Engine (changes the tree).
    void loginComplete() override;
    void versionExpired() override;
    void closeLoginScreen() override;
    void closeGuideScreen() override;

    std::shared_ptr<LoginScreenController> loginScreen_mc;
    std::shared_ptr<GuideScreenController> guideScreen_mc;

private:
    void removeLogin();
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
