/*
 * Lets a test pass one object to screens as their holder and read back afterwards what they called
 * on it. Each callback appends its own name to one shared list, so a test can check the order of
 * the calls as well as their presence. The callbacks that end a window all go through one private
 * helper, which also takes the topmost child off this sprite.
 */
#pragma once
// A stand-in holder for screen tests: records every callback a held screen makes, and, like a
// real holder, removes its top child on the callbacks that close a window.

#include <QStringList>

#include "core/screen_host.h"
#include "platform/display/display_object.h"

namespace quorvel::test {

class RecordingHost : public qv::Sprite,
                      public TitleHolder,
                      public LoginHolder,
                      public GuideHolder,
                      public RegisterHolder,
                      public RecoverHolder,
                      public PlayerMenuHolder,
                      public MenuHolder,
                      public ProfileHolder,
                      public GpsTestHolder,
                      public HudHolder,
                      public ShareBoxHolder {
public:
    void loginComplete() override { calls << "loginComplete"; }
    void versionExpired() override { calls << "versionExpired"; }
    void closeLoginScreen() override { closing("closeLoginScreen"); }
    void closeGuideScreen() override { closing("closeGuideScreen"); }
    void closeRegisterScreen() override { closing("closeRegisterScreen"); }
    void registrationCompleted() override { closing("registrationCompleted"); }
    void closeRecoverScreen() override { closing("closeRecoverScreen"); }
    void playGame() override { calls << "playGame"; }
    void restartGame() override { calls << "restartGame"; }
    void stopGame() override { calls << "stopGame"; }
    void GPSReady() override { calls << "GPSReady"; }
    // The reason follows the colon, so a reason of "time" is recorded as "initGameOver:time".
    void initGameOver(const QString& reason) override { calls << "initGameOver:" + reason; }
    void disableStar() override { calls << "disableStar"; }
    void closeShareBox() override { closing("closeShareBox"); }
    void closePlayerProfile() override { closing("closePlayerProfile"); }
    QStringList calls;

private:
    void closing(const char* name) {
        calls << name;
        // The last child goes whichever screen called; with no children the call is still recorded
        // and nothing is removed.
        if (numChildren() > 0) removeChild(childAt(numChildren() - 1).get());
    }
};

}  // namespace quorvel::test
