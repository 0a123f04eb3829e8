// The login window against a local game service: prefill, field checks and the three answers.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "core/global_data.h"
#include "core/screen_host.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/storage/file_storage.h"
#include "platform/storage/storage.h"
#include "service/login_screen_controller.h"
#include "service/protocol.h"
#include "service/stored_credentials.h"
#include "support/account_window_fixture.h"
#include "support/game_fixture.h"
#include "tools/lib/game_service.h"

using namespace quorvel;

namespace {
// Protected storage that answers only when the test lets it, as a slow keychain would.
class HeldSecrets : public qv::SecretStorage {
public:
    // The looked-up value goes into the queue and not to the caller: done runs only once the test
    // calls answer(). A key with no entry is queued as an empty optional.
    void readSecret(const QString& key, std::function<void(std::optional<QString>)> done) override {
        auto it = secrets.find(key);
        // The value is copied at the moment of asking, so a writeSecret that comes before answer()
        // changes the map but not the answer already queued.
        const std::optional<QString> v = it == secrets.end() ? std::nullopt : std::optional<QString>(it->second);
        held.push_back([done = std::move(done), v] { done(v); });
    }
    void writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) override {
        // Only the acknowledgement is held back. The map has the new value at once, so a test can
        // look at secrets without calling answer().
        secrets[key] = value;
        held.push_back([done = std::move(done)] {
            // done may be an empty std::function, and calling one of those throws.
            if (done) done(true);
        });
    }
    void answer() {
        // The queue is moved out before a callback runs. A callback that asks again then appends
        // to held without disturbing this loop, and its answer waits for the next answer().
        auto now = std::move(held);
        held.clear();
        for (auto& f : now) f();
    }
    std::map<QString, QString> secrets;
    std::vector<std::function<void()>> held;
};
}  // namespace

class LoginWindow : public quorvel::test::AccountWindowFixture<LoginScreenController> {
protected:
    // The +, / and = must be percent-encoded in a form body, where a raw + would be read back as a
    // space. Signing in with this password therefore covers the encoding too.
    LoginWindow() : AccountWindowFixture("s3cret+/=") {}
    // A returning player whose password protected storage hands out only when told to.
    HeldSecrets& returningPlayerWithASlowKeychain(const QString& storedPassword) {
        auto held = std::make_unique<HeldSecrets>();
        // Taken before the move below. Moving the unique_ptr hands over the pointer and leaves the
        // object where it is, so the reference holds for as long as the runtime keeps this
        // storage.
        HeldSecrets& secrets = *held;
        secrets.secrets["password"] = storedPassword;
        // Call this helper before open(): the window asks for the stored address and password when
        // it opens, so a storage swapped in later would not be the one it asked.
        t.runtime().setSecrets(std::move(held));
        t.storage().write(kCredentialStore, "username", "run@quorvel.test");
        return secrets;
    }
    void fill(LoginScreenController& w, const QString& email, const QString& pw) {
        type(w, "txt_username", email);
        type(w, "txt_password", pw);
    }
};

TEST_F(LoginWindow, VerifiedStoresCredentialsFillsThePlayerRecordAndReportsLast) {
    auto w = open();
    EXPECT_EQ(field(*w, "status_txt")->text(), "*Login or register new account");
    fill(*w, "run@quorvel.test", "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    // Checked before the network wait, so the message has to come from the tap itself and not from
    // the answer.
    EXPECT_EQ(field(*w, "status_txt")->text(), "One moment please...");
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    // The recorded user is the player name from the service's answer, not the address typed above.
    EXPECT_EQ(GlobalData::loggedUser.value_or(""), "Runner7");
    EXPECT_EQ(GlobalData::loggedPassword.value_or(""), "s3cret+/=");
    EXPECT_TRUE(GlobalData::currentMonth.has_value());
    EXPECT_EQ(t.storage().read(kCredentialStore, "username").value_or(""), "run@quorvel.test");
    EXPECT_EQ(t.secrets().secrets["password"], "s3cret+/=");
    EXPECT_EQ(t.storage().flushes, 1) << "written to disk at once";
    // The password stays out of the named store.
    for (const auto& [k, v] : t.storage().stores[kCredentialStore]) EXPECT_NE(v, "s3cret+/=") << k.toStdString();
    // The exchange carried the client version.
    ASSERT_FALSE(service.requests().empty());
    EXPECT_TRUE(service.requests().back().body.contains("var3=1.0.0"));
}

TEST_F(LoginWindow, WrongPasswordSaysSoAndListensAgain) {
    auto w = open();
    fill(*w, "run@quorvel.test", "nope");
    tap(*w, "loginScreenLogin_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(field(*w, "status_txt")->text(), "Incorrect email or password!");
    EXPECT_TRUE(t.sounds().events.contains("play:Beep3Sound"));
    EXPECT_TRUE(holder->calls.isEmpty());
    // The address is kept only after a verified login, so a mistyped one cannot turn up as the
    // next prefill.
    EXPECT_FALSE(t.storage().read(kCredentialStore, "username"));
    EXPECT_TRUE(w->childByName("loginScreenLogin_btn")->hasTapHandler());
}

TEST_F(LoginWindow, EmptyFieldsSendNothing) {
    auto w = open();
    // The first tap empties the address field. The password field is left as it opened, so one
    // empty field is enough to refuse the login.
    tap(*w, "txt_username");
    tap(*w, "loginScreenLogin_btn");
    EXPECT_EQ(field(*w, "status_txt")->text(), "Enter email and password!");
    EXPECT_EQ(t.sounds().events.last(), "play:Beep3Sound");
    t.waitNetworkIdle();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LoginWindow, ExpiredClientShowsTheUpdateAndStoresNothing) {
    // A newer version on the service, or a service told to expire every login.
    for (const bool byQuirk : {false, true}) {
        SCOPED_TRACE(byQuirk ? "every login expired" : "newer version");
        holder->calls.clear();
        if (byQuirk) {
            // The first pass left 2.0.0 on the service. Setting the client's own version again
            // makes the quirk the only reason left for this pass to expire.
            service.setCurrentVersion(kClientVersion);
            service.setQuirks({.expireLogins = true});
        } else {
            service.setCurrentVersion("2.0.0");
        }
        auto w = open();
        fill(*w, "run@quorvel.test", "s3cret+/=");
        tap(*w, "loginScreenLogin_btn");
        t.waitNetworkIdle();
        EXPECT_EQ(holder->calls, QStringList{"versionExpired"});
        EXPECT_FALSE(GlobalData::loggedUser.has_value());
        EXPECT_FALSE(t.storage().read(kCredentialStore, "username"));
        // Takes this pass's window out of the holder so that the next pass starts with a fresh
        // one.
        holder->removeChild(w.get());
    }
}

TEST_F(LoginWindow, VerifiedFromALooseScriptSignsIn) {
    // "&resultAuthentication=verified&&resultName=...&resultNote=100% sure, caf\xE9&"
    service.setQuirks({.looseForms = true});
    auto w = open();
    fill(*w, "run@quorvel.test", "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    EXPECT_EQ(GlobalData::loggedUser.value_or(""), "Runner7");
    EXPECT_EQ(GlobalData::currentMonth.value_or(""), service.monthName());
    EXPECT_EQ(t.storage().read(kCredentialStore, "username").value_or(""), "run@quorvel.test");
}

TEST_F(LoginWindow, BrokenAnswersLeaveTheWindowWaiting) {
    for (auto fault : {dev::GameService::Fault::Garbage, dev::GameService::Fault::Status500,
                       dev::GameService::Fault::DropConnection}) {
        service.setFault("ua.php", fault);
        auto w = open();
        fill(*w, "run@quorvel.test", "s3cret+/=");
        tap(*w, "loginScreenLogin_btn");
        t.waitNetworkIdle();
        // None of the three faults counts as a refusal: the waiting text stays and the login
        // button gets no handler back, unlike after a wrong password. Closing the window is the
        // way out.
        EXPECT_EQ(field(*w, "status_txt")->text(), "One moment please...");
        EXPECT_FALSE(w->childByName("loginScreenLogin_btn")->hasTapHandler());
        EXPECT_TRUE(holder->calls.isEmpty());
        EXPECT_FALSE(GlobalData::loggedUser.has_value());
        tap(*w, "windowClose_btn");  // the close button still works
        // takeLast also removes the entry, so the check for empty calls holds again in the next
        // pass.
        EXPECT_EQ(holder->calls.takeLast(), "closeLoginScreen");
        holder->removeChild(w.get());
    }
}

TEST_F(LoginWindow, ReturningPlayerIsPrefilledAndTheFirstTapEmptiesAField) {
    t.storage().write(kCredentialStore, "username", "run@quorvel.test");
    t.secrets().secrets["password"] = "s3cret+/=";
    auto w = open();
    EXPECT_EQ(field(*w, "txt_username")->text(), "run@quorvel.test");
    EXPECT_EQ(field(*w, "txt_password")->text(), "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");  // sends the prefilled credentials untouched
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    // A second window is needed because the first-tap rule counts per window, and the prefill has
    // to be untouched for it to show.
    auto again = open();
    tap(*again, "txt_username");
    EXPECT_EQ(field(*again, "txt_username")->text(), "");
    t.stage().keyText("x");
    tap(*again, "txt_username");  // later taps edit normally
    EXPECT_EQ(field(*again, "txt_username")->text(), "x");
}

TEST_F(LoginWindow, NothingStoredKeepsTheAuthoredTextsAndALateAnswerToAClosedWindowIsDropped) {
    // An empty stored address counts as none: the field keeps its authored text instead of being
    // blanked.
    t.storage().write(kCredentialStore, "username", "");
    auto w = open();
    const QString authored = field(*w, "txt_username")->text();
    EXPECT_FALSE(authored.isEmpty());
    fill(*w, "run@quorvel.test", "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    // The request is already out when the window leaves the holder and the test drops its own
    // reference. The answer then arrives with no window to report to, and neither the holder nor
    // the player record may change.
    holder->removeChild(w.get());
    w.reset();
    t.waitNetworkIdle();
    EXPECT_TRUE(holder->calls.isEmpty());
    EXPECT_FALSE(GlobalData::loggedUser.has_value());
}

TEST_F(LoginWindow, ALoginTapBeforeTheKeychainAnswersSendsTheStoredPasswordNotTheAuthoredText) {
    HeldSecrets& secrets = returningPlayerWithASlowKeychain("s3cret+/=");
    auto w = open();
    const QString authored = text(*w, "txt_password");
    ASSERT_FALSE(authored.isEmpty()) << "the field shows its authored text while the keychain is asked";
    tap(*w, "loginScreenLogin_btn");
    // The tap is remembered, not sent. Sending now would submit the field's authored text as the
    // password.
    t.waitNetworkIdle();
    EXPECT_TRUE(service.requests().empty()) << "nothing goes out before the stored password is in";
    EXPECT_FALSE(w->childByName("loginScreenLogin_btn")->hasTapHandler()) << "one tap, one attempt";
    secrets.answer();
    t.waitNetworkIdle();
    ASSERT_EQ(service.requestsTo("ua.php").size(), 1u);
    // The ampersands on both sides pin the whole value: + became %2B, / became %2F and = became
    // %3D, with nothing before or after them.
    EXPECT_TRUE(service.requests()[0].body.contains("&var2=s3cret%2B%2F%3D&"))
        << service.requests()[0].body.constData();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    EXPECT_EQ(GlobalData::loggedPassword.value_or(""), "s3cret+/=");
}

TEST_F(LoginWindow, ALateKeychainAnswerLeavesAFieldThePlayerTouchedAlone) {
    // Deliberately not the account's password: if the late answer overwrote the field, both the
    // text checks and the login below would fail.
    HeldSecrets& secrets = returningPlayerWithASlowKeychain("stored-one");
    auto w = open();
    tap(*w, "txt_password");  // the first tap empties the field
    secrets.answer();
    t.advance(100);
    EXPECT_EQ(text(*w, "txt_password"), "") << "the late answer does not fill the emptied field";
    t.stage().keyText("s3cret+/=");
    EXPECT_EQ(text(*w, "txt_password"), "s3cret+/=");
    EXPECT_EQ(text(*w, "txt_username"), "run@quorvel.test");
    tap(*w, "loginScreenLogin_btn");  // typed after the first tap: sent at once
    // The keychain has answered by now, and what goes out is the typed text, not the stored one.
    t.waitNetworkIdle();
    ASSERT_EQ(service.requestsTo("ua.php").size(), 1u);
    EXPECT_TRUE(service.requests()[0].body.contains("&var2=s3cret%2B%2F%3D&"));
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
}

// The fields stay editable while the exchange runs: what they hold when "verified" comes is what
// is kept, here two fields emptied by their first tap after the prefilled login went out.
TEST_F(LoginWindow, FieldsEmptiedWhileTheExchangeRunsAreWhatVerifiedKeeps) {
    // Read before an address is stored, because from then on a new window shows the prefill
    // instead of the authored text.
    const QString authored = text(*open(), "txt_username");
    t.storage().write(kCredentialStore, "username", "run@quorvel.test");
    t.secrets().secrets["password"] = "s3cret+/=";
    auto w = open();
    ASSERT_EQ(text(*w, "txt_password"), "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    // Both taps fall between sending and the answer, so the request still carries the prefilled
    // credentials while the fields are already empty when "verified" comes.
    tap(*w, "txt_username");
    tap(*w, "txt_password");
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    // The "unset" fallback tells an address stored as empty from one that was not stored at all.
    EXPECT_EQ(t.storage().read(kCredentialStore, "username").value_or("unset"), "");
    EXPECT_EQ(t.secrets().secrets["password"], "");
    EXPECT_EQ(GlobalData::loggedPassword.value_or("unset"), "");
    EXPECT_EQ(GlobalData::loggedUser.value_or(""), "Runner7");
    // An empty stored address means no prefill next time.
    EXPECT_EQ(text(*open(), "txt_username"), authored);
}

// A keychain that refuses the password does not stop the login; the address is still kept and
// the failure is traced (without the password).
TEST_F(LoginWindow, AFailingKeychainStillSignsInAndKeepsTheAddress) {
    t.secrets().failing = true;
    auto w = open();
    fill(*w, "run@quorvel.test", "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(holder->calls, QStringList{"loginComplete"});
    EXPECT_EQ(GlobalData::loggedPassword.value_or(""), "s3cret+/=");
    EXPECT_EQ(t.storage().read(kCredentialStore, "username").value_or(""), "run@quorvel.test");
    EXPECT_TRUE(t.traces().lines.contains("the password could not be kept in protected storage"));
    // Searching for the part before the + also catches the percent-encoded form, which a search
    // for the full password would miss.
    for (const QString& line : t.traces().lines) EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
    auto again = open();
    EXPECT_EQ(text(*again, "txt_username"), "run@quorvel.test");
    // With an address stored but no password to be had, the field is emptied rather than left with
    // its authored text.
    EXPECT_EQ(text(*again, "txt_password"), "");
}

// The same sign-in with the named store in real files, as on a phone: a new store on the same
// folder (the next launch) prefills the address, and the file holds no password.
TEST_F(LoginWindow, TheAddressIsKeptInTheRealFileStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Swapped before open() so that the window reads from and writes to the folder.
    t.runtime().setStorage(std::make_unique<qv::FileStorage>(dir.path()));
    auto w = open();
    fill(*w, "run@quorvel.test", "s3cret+/=");
    tap(*w, "loginScreenLogin_btn");
    t.waitNetworkIdle();
    ASSERT_EQ(holder->calls, QStringList{"loginComplete"});
    // A new store object has nothing in memory from the sign-in, so the address it prefills must
    // have come from disk.
    t.runtime().setStorage(std::make_unique<qv::FileStorage>(dir.path()));
    EXPECT_EQ(text(*open(), "txt_username"), "run@quorvel.test");
    QFile file(dir.filePath(kCredentialStore + ".ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("run@quorvel.test"));
    EXPECT_FALSE(bytes.contains("s3cret"));
}
