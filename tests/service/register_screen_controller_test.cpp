// The registration window against a local game service: field checks, the wrapped values on
// the wire, the four answers and what a broken exchange leaves behind.
#include <gtest/gtest.h>

#include "core/global_data.h"
#include "core/screen_host.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "service/login_screen_controller.h"
#include "service/register_screen_controller.h"
#include "service/stored_credentials.h"
#include "support/account_window_fixture.h"
#include "support/game_fixture.h"
#include "tools/lib/game_service.h"
#include "tools/lib/http_wire.h"

using namespace quorvel;

namespace {

// The draw that picks character c of the letters-and-digits alphabet.
double drawFor(QChar c) {
    // Turns a character back into the random number that selects it: the half step puts the draw
    // in the middle of the character's slot, clear of rounding at either edge. For 'Q', index 42,
    // this gives 42.5 / 62, about 0.685, and 0.685 * 62 floors to 42 again. The character must be
    // in the alphabet, since indexOf returns -1 for others and the draw turns negative.
    const QString alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return (alphabet.indexOf(c) + 0.5) / 62.0;
}
}  // namespace

// Drives the window through its named children, so input passes the same field filters and tap
// handlers that typing and tapping use.
class RegisterWindow : public quorvel::test::AccountWindowFixture<RegisterScreenController> {
protected:
    RegisterWindow() : AccountWindowFixture("s3cret") {}
    // The address goes into txt_username and the player name into txt_playername, so take care not
    // to swap the two when adding a case.
    void fill(RegisterScreenController& w, const QString& name, const QString& email, const QString& pw,
              const QString& re) {
        type(w, "txt_playername", name);
        type(w, "txt_username", email);
        type(w, "txt_password", pw);
        type(w, "txt_repassword", re);
    }
    // A tap handler on the button is the sign that the window accepts an attempt. It is gone while
    // an exchange runs and comes back after a failed check or a refusal.
    bool listening(RegisterScreenController& w) { return w.childByName("register_btn")->hasTapHandler(); }
};

TEST_F(RegisterWindow, HasItsControlsAndStartsReady) {
    auto w = open();
    for (const char* n : {"txt_playername", "txt_username", "txt_password", "txt_repassword", "status_txt",
                          "register_btn", "windowClose_btn"})
        EXPECT_NE(w->childByName(n), nullptr) << n;
    EXPECT_EQ(text(*w, "status_txt"), "*Fill out all fields");
    EXPECT_TRUE(listening(*w));
    // Typed input: letters and digits only in the name and passwords, no blanks in the address.
    fill(*w, "Ann a_1!", "a b@c.de", "pa ss-9", "x y");
    // "Ann a_1!" loses its blanks, underscore and exclamation mark and the rest closes up. The
    // address field drops just the blank and keeps "@" and the dot.
    EXPECT_EQ(text(*w, "txt_playername"), "Anna1");
    EXPECT_EQ(text(*w, "txt_username"), "ab@c.de");
    EXPECT_EQ(text(*w, "txt_password"), "pass9");
    EXPECT_EQ(text(*w, "txt_repassword"), "xy");
}

TEST_F(RegisterWindow, FailedFieldChecksSendNothingAndListenAgain) {
    struct Case {
        const char *name, *email, *pw, *re, *message;
    };
    const Case cases[] = {
        {"", "new@quorvel.test", "abc", "xyz", "Error: Fill out all fields!"},  // empty wins over differing
        {"Nova", "", "abc", "abc", "Error: Fill out all fields!"},
        {"Nova", "new@quorvel.test", "", "", "Error: Fill out all fields!"},
        {"Nova", "new@quorvel.test", "abc", "", "Error: Fill out all fields!"},
        {"Nova", "new@quorvel.test", "Secret1", "secret1", "Error: Passwords don't match!"},  // letter case counts
        {"Nova", "new@quorvel.test", "abc", "abd", "Error: Passwords don't match!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + std::string(" / ") + c.name + "," + c.email + "," + c.pw + "," + c.re);
        auto w = open();
        fill(*w, c.name, c.email, c.pw, c.re);
        // Opening and typing may leave sounds behind; clearing them here lets the exact list below
        // show what the tap alone played.
        t.sounds().events.clear();
        tap(*w, "register_btn");
        EXPECT_EQ(text(*w, "status_txt"), c.message);
        EXPECT_EQ(t.sounds().events, QStringList{"play:Beep3Sound"});
        EXPECT_TRUE(listening(*w));
        // Empties the holder so that the next row starts with a single, new window.
        holder->removeChildren();
    }
    // Requests travel asynchronously, so the wait has to come before the check: one sent by
    // mistake would otherwise not have reached the service yet. The service gathers requests over
    // all rows, so this one check covers each of them.
    t.waitNetworkIdle();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(RegisterWindow, ValuesGoWrappedWithFreshDrawsAndNoClientVersion) {
    auto w = open();
    fill(*w, "abc", "new@quorvel.test", "pw12", "pw12");
    // Nine draws, three for each wrapped value in the order they are sent: "Qz7" for the name,
    // "Ab0" for the address, "x9Y" for the password. They must be queued before the tap, which
    // uses them up.
    for (QChar c : QString("Qz7"
                           "Ab0"
                           "x9Y"))
        t.random().push(drawFor(c));
    tap(*w, "register_btn");
    EXPECT_EQ(text(*w, "status_txt"), "One moment please...");
    EXPECT_EQ(t.sounds().events.last(), "play:Beep1Sound");
    // With the handler gone, a second tap cannot start a second registration while the first is on
    // its way.
    EXPECT_FALSE(listening(*w));
    t.waitNetworkIdle();
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(service.requests().size(), 1u);
    const auto& r = service.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/tarvolin/ra.php5");
    const auto fields = dev::decodeFormFields(r.body);
    // "abc" in base64 is "YWJj"; with the drawn prefix it becomes "Qz7YWJj", and base64 of those
    // seven bytes ends in two "=" as padding.
    EXPECT_EQ(dev::formField(fields, "var1").value_or(""), "UXo3WVdKag==");
    // Looks at the raw body because decoding hides the escaping: the "=" padding has to travel as
    // "%3D".
    EXPECT_TRUE(r.body.contains("UXo3WVdKag%3D%3D"));
    // Builds the expected value by hand from the second prefix, so a prefix reused from the first
    // value would show up here.
    EXPECT_EQ(dev::formField(fields, "var2").value_or(""),
              QString("Ab0" + QString("new@quorvel.test").toUtf8().toBase64()).toUtf8().toBase64());
    EXPECT_EQ(dev::unwrapValue(dev::formField(fields, "var3").value_or("")).value_or(""), "pw12");
    EXPECT_FALSE(dev::formField(fields, "var4").has_value());
    EXPECT_FALSE(r.body.contains("1.0.0"));
}

TEST_F(RegisterWindow, CreatedStoresTheCredentialsSignsInAndReportsLast) {
    auto w = open();
    fill(*w, "MixedCase7", "nova@quorvel.test", "Run4Fun", "Run4Fun");
    tap(*w, "register_btn");
    // Drops the sound of the tap itself, so the single Beep1Sound expected below belongs to the
    // answer.
    t.sounds().events.clear();
    t.waitNetworkIdle();
    // An exact list: the holder hears of the success once and gets no close call beside it.
    EXPECT_EQ(holder->calls, QStringList{"registrationCompleted"});
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    EXPECT_EQ(GlobalData::loggedUser.value_or(""), "MixedCase7");
    EXPECT_EQ(GlobalData::loggedPassword.value_or(""), "Run4Fun");
    EXPECT_EQ(GlobalData::loggedScore, 0);
    EXPECT_EQ(GlobalData::currentMonth.value_or(""), service.monthName());
    // The store's "username" entry holds the address, while loggedUser above holds the player name
    // with its letter case as typed.
    EXPECT_EQ(t.storage().read(kCredentialStore, "username").value_or(""), "nova@quorvel.test");
    EXPECT_GE(t.storage().flushes, 1);
    EXPECT_EQ(t.secrets().secrets["password"], "Run4Fun");
    // The password belongs in the secret store alone. Going through all entries of the credential
    // store catches it under whatever key it might be written.
    for (const auto& [k, v] : t.storage().stores[kCredentialStore]) EXPECT_NE(v, "Run4Fun") << k.toStdString();
    // One account exists before the registration, so the new one is the second and stands at the
    // back.
    ASSERT_EQ(service.accounts().size(), 2u);
    EXPECT_EQ(service.accounts().back().name, "MixedCase7");
}

TEST_F(RegisterWindow, RefusalsSayWhyAndLetThePlayerTryAgain) {
    struct Case {
        const char *name, *email, *message;
    };
    const Case cases[] = {
        {"Nova", "RUN@quorvel.test", "Email address already in use!"},
        {"runner7", "nova@quorvel.test", "Player name already taken!"},
        {"Nova", "not-an-address", "Error: Email address invalid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto w = open();
        fill(*w, c.name, c.email, "abc123", "abc123");
        tap(*w, "register_btn");
        // Comes after the tap and before the wait, so the list holds just the sound that the
        // refusal plays.
        t.sounds().events.clear();
        t.waitNetworkIdle();
        EXPECT_EQ(text(*w, "status_txt"), c.message);
        EXPECT_EQ(t.sounds().events, QStringList{"play:Beep3Sound"});
        EXPECT_TRUE(listening(*w));
        EXPECT_EQ(text(*w, "txt_username"), c.email);  // the fields stay for a correction
        // A refusal stays inside the window: the holder gets no call, nobody is signed in, and
        // neither the address nor the password is stored.
        EXPECT_TRUE(holder->calls.isEmpty());
        EXPECT_FALSE(GlobalData::loggedUser.has_value());
        EXPECT_FALSE(t.storage().read(kCredentialStore, "username"));
        EXPECT_TRUE(t.secrets().secrets.empty());
        holder->removeChildren();
    }
}

TEST_F(RegisterWindow, BrokenExchangesLeaveTheWindowWaitingWithAWorkingCloseButton) {
    struct Case {
        dev::GameService::Fault fault;
        QByteArray garbage;
    };
    // In the last three rows the code is close but wrong. "created%0A" decodes to "created" plus a
    // line feed, "Created" differs in case, and "%ZZ" is no valid escape and stays plain text.
    // Codes compare whole, so none of them counts as an answer.
    const Case cases[] = {
        {dev::GameService::Fault::DropConnection, {}},
        {dev::GameService::Fault::Status500, {}},
        {dev::GameService::Fault::Garbage, "<html><body>busy</body></html>"},
        {dev::GameService::Fault::Garbage, "resultRegistration=created%0A&resultMonth=May"},  // no known code
        {dev::GameService::Fault::Garbage, "resultRegistration=Created"},
        {dev::GameService::Fault::Garbage, "resultRegistration=%ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.garbage.toStdString());
        // The fault is set for each row before the window sends, and it touches the registration
        // script alone.
        service.setFault("ra.php5", c.fault);
        if (!c.garbage.isEmpty()) service.setGarbage(c.garbage);
        auto w = open();
        fill(*w, "Nova", "nova@quorvel.test", "abc123", "abc123");
        tap(*w, "register_btn");
        t.sounds().events.clear();
        t.waitNetworkIdle();
        EXPECT_EQ(text(*w, "status_txt"), "One moment please...");
        // Unlike a refusal, a broken exchange does not bring the handler back, which leaves the
        // close button as the way out.
        EXPECT_FALSE(listening(*w));
        EXPECT_TRUE(t.sounds().events.isEmpty());
        EXPECT_TRUE(holder->calls.isEmpty());
        EXPECT_FALSE(GlobalData::loggedUser.has_value());
        EXPECT_FALSE(t.storage().read(kCredentialStore, "username"));
        tap(*w, "windowClose_btn");
        EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
        // takeLast also removes the call, so that the next row can again expect an empty list.
        EXPECT_EQ(holder->calls.takeLast(), "closeRegisterScreen");
        EXPECT_FALSE(w->parent());
    }
}

// Holding the window here matters: were it destroyed on closing, the late answer could go unheard
// for that reason alone. Alive but closed, it has to ignore the answer itself.
TEST_F(RegisterWindow, ALateCreatedToAClosedWindowSignsNobodyIn) {
    service.setFault("ra.php5", dev::GameService::Fault::Late, 100);
    auto w = open();  // kept alive here after its holder has let it go
    fill(*w, "Nova", "nova@quorvel.test", "abc123", "abc123");
    tap(*w, "register_btn");
    tap(*w, "windowClose_btn");
    // Waits out the delayed answer; without this the checks below would pass before anything had
    // arrived.
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"closeRegisterScreen"});
    EXPECT_FALSE(GlobalData::loggedUser.has_value());
    EXPECT_FALSE(t.storage().read(kCredentialStore, "username"));
}

// The whole way from the login window's register button to loginComplete on the title.
TEST_F(RegisterWindow, CreatedThroughTheLoginWindowEndsInLoginComplete) {
    auto login = std::make_shared<LoginScreenController>();
    holder->addChild(login);
    t.scheduler().runPending();
    ASSERT_TRUE(t.stage().tapObject(login->childByName("register_btn")));
    // Takes its own reference, because the login window lets go of registerScreen_mc once
    // registration is complete, and the checks below still need the window.
    auto w = login->registerScreen_mc;
    ASSERT_TRUE(w);
    fill(*w, "Nova", "nova@quorvel.test", "abc123", "abc123");
    tap(*w, "register_btn");
    t.waitNetworkIdle();
    // registrationCompleted does not show up here: the login window stands between the register
    // window and the holder, which sees just the final loginComplete.
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    EXPECT_FALSE(login->registerScreen_mc);
    EXPECT_FALSE(w->parent());
    EXPECT_EQ(GlobalData::loggedUser.value_or(""), "Nova");
}
