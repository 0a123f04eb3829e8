// The login window and the stored credentials.
#include "service/login_screen_controller.h"

#include "core/global_data.h"
#include "platform/app/trace.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "platform/storage/storage.h"
#include "service/protocol.h"
#include "service/recover_screen_controller.h"
#include "service/register_screen_controller.h"
#include "service/service_answer.h"
#include "service/stored_credentials.h"

namespace quorvel {

// Runs the login window: it prefills the stored credentials, checks that both fields are filled,
// sends the login request and acts on the decoded answer. The stored name is read directly but the
// password comes through a callback, so three flags settle the order in which that callback, a tap
// on the password field and a tap on the login button arrive. A login tap disarms its button,
// which is armed again after an empty field or a refused login. The recovery and registration
// windows are children that report back through the close callbacks, and success goes to the
// holder as loginComplete.
LoginScreenController::LoginScreenController() : qv::MovieClip("LoginScreenController") {
    status()->setText("*Login or register new account");
    child<DisplayObject>("windowClose_btn")->setTapHandler([this] {
        clickSound.play();
        if (auto* h = hostOf<LoginHolder>(this)) h->closeLoginScreen();
    });
    child<DisplayObject>("recover_btn")->setTapHandler([this] {
        clickSound.play();
        // Taking an earlier recovery window off first keeps at most one on display, however often
        // the button is tapped.
        if (recoverScreen_mc) removeChild(recoverScreen_mc.get());
        recoverScreen_mc = std::make_shared<RecoverScreenController>();
        recoverScreen_mc->setName("recoverScreen_mc");
        addChild(recoverScreen_mc);
    });
    child<DisplayObject>("register_btn")->setTapHandler([this] {
        clickSound.play();
        if (registerScreen_mc) removeChild(registerScreen_mc.get());
        registerScreen_mc = std::make_shared<RegisterScreenController>();
        registerScreen_mc->setName("registerScreen_mc");
        addChild(registerScreen_mc);
    });
    const QString stored = qv::rt().storage().read(kCredentialStore, "username").value_or(QString());
    // A missing and an empty stored name both skip the prefill; prefillPending_ then stays false
    // and a login tap is checked at once.
    if (!stored.isEmpty()) {
        username()->setText(stored);
        // Set before the read starts, because the callback clears it: set afterwards, a callback
        // that ran straight away would leave it true and a login tap waiting for good.
        prefillPending_ = true;
        const auto g = guard();
        readStoredPassword([this, g](const QString& pw) {
            if (g.expired()) return;
            prefillPending_ = false;
            // A tap that already emptied the field wins over a late keychain answer.
            if (!passwordTouched_) password()->setText(pw);
            if (loginAwaitsPrefill_) {
                // Cleared before the postponed login is carried out, so one tap leads to one
                // check.
                loginAwaitsPrefill_ = false;
                checkFieldsAndSend();
            }
        });
    }
    clearOnFirstTap(username(), false);
    clearOnFirstTap(password(), true);
    armLogin();
}

LoginScreenController::~LoginScreenController() = default;

qv::TextField* LoginScreenController::username() { return child<qv::TextField>("txt_username"); }
qv::TextField* LoginScreenController::password() { return child<qv::TextField>("txt_password"); }
qv::TextField* LoginScreenController::status() { return child<qv::TextField>("status_txt"); }

// The handler removes itself, so only the first tap empties the field and later taps leave typed
// text alone.
void LoginScreenController::clearOnFirstTap(qv::TextField* field, bool isPassword) {
    field->setTapHandler([this, field, isPassword] {
        clickSound.play();
        field->setText({});
        // Also releases the login button from waiting: once the user has emptied the field, the
        // stored password no longer matters.
        if (isPassword) passwordTouched_ = true;
        field->clearTapHandler();
    });
}

void LoginScreenController::armLogin() {
    child<DisplayObject>("loginScreenLogin_btn")->setTapHandler([this] { userExistCheck(); });
}

void LoginScreenController::userExistCheck() {
    // Disarmed first, so a second tap cannot send another request while one is under way or
    // waiting for the stored password.
    child<DisplayObject>("loginScreenLogin_btn")->clearTapHandler();
    // Until protected storage has answered, the password field still shows its authored text:
    // the tap is answered once the stored password is in.
    if (prefillPending_ && !passwordTouched_) {
        loginAwaitsPrefill_ = true;
        return;
    }
    checkFieldsAndSend();
}

void LoginScreenController::checkFieldsAndSend() {
    const QString email = username()->text();
    const QString pw = password()->text();
    // Only emptiness is tested, so a single space counts as filled and is sent.
    if (email.isEmpty() || pw.isEmpty()) {
        errorSound.play();
        status()->setText("Enter email and password!");
        armLogin();
        return;
    }
    clickSound.play();
    status()->setText("One moment please...");
    qv::rt().http().send(loginRequest(serverBaseAddress(), email, pw), guard(),
                         [this](const qv::HttpResponse& r) { authenticationComplete(r); });
}

void LoginScreenController::authenticationComplete(const qv::HttpResponse& response) {
    if (!response.ok) return;  // an I/O error changes nothing; the window waits
    const auto answer = ServiceAnswer::decode(response.body);
    if (!answer) return;
    if (answer->codeIs("resultAuthentication", code::kVerified)) {
        const QString email = username()->text();
        const QString pw = password()->text();
        storeCredentials(email, pw);
        GlobalData::currentMonth = answer->textOr("resultMonth");
        GlobalData::loggedUser = answer->textOr("resultName");
        GlobalData::loggedPassword = pw;
        GlobalData::loggedScore = answer->number("resultScore");
        // Comes after the GlobalData fields are set, because the player menu made at loginComplete
        // reads the signed-in player from there.
        if (auto* h = hostOf<LoginHolder>(this)) h->loginComplete();
    } else if (answer->codeIs("resultAuthentication", code::kError)) {
        errorSound.play();
        status()->setText("Incorrect email or password!");
        armLogin();
    } else if (answer->codeIs("resultAuthentication", code::kExpired)) {
        // Unlike a refused login, this leaves the login button disarmed and the matter to the
        // holder.
        if (auto* h = hostOf<LoginHolder>(this)) h->versionExpired();
    }
}

void LoginScreenController::closeRegisterScreen() { discardChild(*this, registerScreen_mc); }

void LoginScreenController::registrationCompleted() {
    // The child is closed before the holder is told, since the holder may take this whole window
    // down in loginComplete.
    closeRegisterScreen();
    if (auto* h = hostOf<LoginHolder>(this)) h->loginComplete();
}

void LoginScreenController::closeRecoverScreen() { discardChild(*this, recoverScreen_mc); }

}  // namespace quorvel
