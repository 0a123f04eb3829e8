// The authored library loads cleanly and every screen finds the children it drives.
#include <gtest/gtest.h>

#include <QDirIterator>

#include "app/engine.h"
#include "app/gps_error_screen.h"
#include "app/title_screen_controller.h"
#include "app/upate_screen_controller.h"
#include "core/guide_screen_controller.h"
#include "core/info_screen_controller.h"
#include "core/menu_screen.h"
#include "platform/display/text_field.h"
#include "platform/timeline/library.h"
#include "service/login_screen_controller.h"
#include "service/player_menu_screen_controller.h"
#include "support/game_fixture.h"

using namespace quorvel;

// Checks the authored assets from two sides: the library is loaded, parsed and stepped through
// symbol by symbol, and the screens built from it are searched for the children, sounds and field
// settings that code asks for by name. Most tests read the runtime's library, so they need the
// fixture's set-up; the load test and the parser test work apart from it. Names are plain text on
// both sides, so a renamed child shows up here and not when compiling.
class Assets : public quorvel::test::GameFixture {};

TEST_F(Assets, LibraryLoadsWithoutFaults) {
    // A library apart from the runtime's, so that the faults of this very load come back as a
    // list.
    qv::Library lib;
    const QStringList faults = lib.loadDirectory(qv::assetsRoot());
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    EXPECT_FALSE(lib.symbolNames().isEmpty());
}

TEST_F(Assets, EverySymbolInstantiatesAndStepsThroughItsTimeline) {
    for (const QString& name : qv::rt().library().symbolNames()) {
        auto obj = qv::rt().library().instantiate(name);
        ASSERT_TRUE(obj) << name.toStdString();
        // The symbol is on the stage while its frames change, and leaves it before the next one
        // comes.
        t.stage().addChild(obj);
        // Frames count from 1, so the last one is totalFrames() itself. A symbol that is no
        // MovieClip has no frames to step and is only added and removed.
        if (auto* mc = dynamic_cast<qv::MovieClip*>(obj.get()))
            for (int f = 1; f <= mc->totalFrames(); ++f) mc->gotoAndStop(f);
        t.stage().removeChild(obj);
    }
    t.advance(100);
}

TEST_F(Assets, LoaderReportsFileAndField) {
    QStringList errors;
    // Two faults in one symbol: label "a" points at frame 9 of 3, and the child has nothing but a
    // name. Both must be reported, so parsing may not stop at the first.
    qv::Library::parseSymbol(R"({"name":"X","frames":3,"labels":{"a":9},"children":[{"name":"b_mc"}]})", "X.json",
                             errors);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("X.json: labels.a:")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("X.json: children[0](b_mc):")) << errors[1].toStdString();
    // Emptied so that the count below belongs to the second parse alone.
    errors.clear();
    qv::Library::parseSymbol("{not json", "Y.json", errors);
    ASSERT_EQ(errors.size(), 1);
    // Text that is no JSON has no field to name, so "(file)" stands in the field's place.
    EXPECT_TRUE(errors[0].startsWith("Y.json: (file):"));
}

namespace {
void expectChildren(qv::DisplayObject& screen, std::initializer_list<const char*> names) {
    // EXPECT rather than ASSERT, so one run lists every missing name of a screen.
    for (const char* n : names) EXPECT_NE(screen.childByName(n), nullptr) << "missing " << n;
}
}  // namespace

TEST_F(Assets, ScreensFindTheirNamedChildren) {
    // The screens are not put on the stage here, so their children must be there once the
    // constructor has returned.
    auto title = std::make_shared<TitleScreenController>();
    expectChildren(*title, {"start_btn", "instructions_btn", "exit_btn", "skip_btn"});
    auto guide = std::make_shared<GuideScreenController>();
    expectChildren(*guide, {"page1_btn", "page2_btn", "page3_btn", "page4_btn", "close_btn"});
    auto menu = std::make_shared<MenuScreen>();
    expectChildren(*menu, {"menuSlider_btn", "menuSliders_mc", "instructions_btn", "restartGame_btn", "stopGame_btn",
                           "exit_btn", "website_btn", "follow_btn"});
    auto info = std::make_shared<InfoScreenController>();
    expectChildren(*info, {"infoScreenClose_btn"});
    auto update = std::make_shared<UpateScreenController>();
    expectChildren(*update, {"update_btn"});
    auto gpsError = std::make_shared<GPSErrorScreen>();
    expectChildren(*gpsError, {"exit_btn"});
    auto player = std::make_shared<PlayerMenuScreenController>();
    expectChildren(*player, {"play_btn"});
    auto login = std::make_shared<LoginScreenController>();
    expectChildren(*login, {"txt_username", "txt_password", "status_txt", "loginScreenLogin_btn", "register_btn",
                            "recover_btn", "windowClose_btn"});
    // Covers all the screens built above: no trace line may contain "missing".
    EXPECT_TRUE(t.traces().lines.filter("missing").isEmpty()) << t.traces().lines.join("\n").toStdString();
}

TEST_F(Assets, EveryLibrarySoundHasAFile) {
    // The names are listed by hand; a new sound is checked only once it is added here.
    for (const char* s : {"Beep1Sound", "Beep3Sound", "ShortBeepSound", "Level1Sound", "Level2Sound", "Level3Sound",
                          "Level4Sound", "LastRoundSound", "CheckpointSound", "LevelCompleteSound", "SecondsLeftSound",
                          "RunFasterSound", "TooFastSound", "StarSound", "GameOverSound", "WinSound"})
        EXPECT_TRUE(qv::rt().library().hasSound(s)) << s;
}

TEST_F(Assets, AccountFieldsAskForTheRightKeyboard) {
    // symbol, field, takes an e-mail address, hides what is typed
    const struct {
        const char* symbol;
        const char* field;
        bool email, password;
    } fields[] = {
        {"LoginScreenController", "txt_username", true, false},
        {"LoginScreenController", "txt_password", false, true},
        {"RegisterScreenController", "txt_playername", false, false},
        {"RegisterScreenController", "txt_username", true, false},
        {"RegisterScreenController", "txt_password", false, true},
        {"RegisterScreenController", "txt_repassword", false, true},
        {"RecoverScreenController", "txt_email", true, false},
    };
    for (const auto& f : fields) {
        // Made by symbol name, so the register and recover screens need no header here.
        auto screen = qv::rt().library().instantiate(f.symbol);
        ASSERT_TRUE(screen) << f.symbol;
        auto* tf = dynamic_cast<qv::TextField*>(screen->childByName(f.field));
        // Stops the test on a missing child or one of another type before the lines below use the
        // pointer.
        ASSERT_TRUE(tf && tf->isInput()) << f.symbol << "." << f.field;
        EXPECT_EQ(tf->emailInput(), f.email) << f.symbol << "." << f.field;
        EXPECT_EQ(tf->password(), f.password) << f.symbol << "." << f.field;
    }
}
