// The registration window.
#include "service/register_screen_controller.h"

#include "core/global_data.h"
#include "core/screen_host.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "service/protocol.h"
#include "service/service_answer.h"
#include "service/stored_credentials.h"

namespace quorvel {

RegisterScreenController::RegisterScreenController() : qv::MovieClip("RegisterScreenController") {
    field("status_txt")->setText("*Fill out all fields");
    armRegister();
    child<DisplayObject>("windowClose_btn")->setTapHandler([this] {
        clickSound.play();
        if (auto* h = hostOf<RegisterHolder>(this)) h->closeRegisterScreen();
    });
}

qv::TextField* RegisterScreenController::field(const char* name) const { return child<qv::TextField>(name); }

// Pairs with the clearTapHandler in initRegistration: one tap starts one attempt, and the button
// listens again only through this method.
void RegisterScreenController::armRegister() {
    child<DisplayObject>("register_btn")->setTapHandler([this] { initRegistration(); });
}

// The common way back for failed local checks and for the service's refusals. The fields are left
// untouched, so the player corrects one entry and taps again; arming the button is what makes that
// possible.
void RegisterScreenController::refuse(const QString& message) {
    errorSound.play();
    field("status_txt")->setText(message);
    armRegister();
}

void RegisterScreenController::initRegistration() {
    // Disarmed before the checks, so that no second registration can start while one is under way.
    // Each early return below goes through refuse, which arms the button again.
    child<DisplayObject>("register_btn")->clearTapHandler();
    const QString name = field("txt_playername")->text();
    const QString email = field("txt_username")->text();
    const QString password = field("txt_password")->text();
    const QString repeated = field("txt_repassword")->text();
    // An empty field is reported before differing passwords.
    if (name.isEmpty() || email.isEmpty() || password.isEmpty() || repeated.isEmpty()) {
        refuse("Error: Fill out all fields!");
        return;
    }
    // The comparison is exact: case and blanks count, so "Abc" and "abc" are refused. Once both
    // match, only one of them is sent.
    if (password != repeated) {
        refuse("Error: Passwords don't match!");
        return;
    }
    clickSound.play();
    field("status_txt")->setText("One moment please...");
    // Name, e-mail and password become var1, var2 and var3 in this order, each wrapped with
    // characters from the runtime's random source.
    qv::rt().http().send(registrationRequest(serverBaseAddress(), name, email, password, qv::rt().random()), guard(),
                         [this](const qv::HttpResponse& r) { registrationComplete(r); });
}

void RegisterScreenController::registrationComplete(const qv::HttpResponse& response) {
    // A window the player has closed no longer signs anyone in.
    if (!onStage()) return;
    // I/O errors, undecodable answers and unknown codes leave the window waiting.
    if (!response.ok) return;
    const auto answer = ServiceAnswer::decode(response.body);
    if (!answer) return;
    const QString result = "resultRegistration";
    if (answer->codeIs(result, code::kCreated)) {
        clickSound.play();
        // The fields stay editable while the exchange runs: what they hold now is what is kept.
        const QString password = field("txt_password")->text();
        // The e-mail address is stored beside the password because loginRequest signs in with it,
        // while loggedUser below takes the player name, which ownStandingRequest asks for.
        // Swapping the two would break one of these exchanges.
        storeCredentials(field("txt_username")->text(), password);
        // An answer without "resultMonth" does not undo the registration; textOr then supplies its
        // fallback text.
        GlobalData::currentMonth = answer->textOr("resultMonth");
        GlobalData::loggedUser = field("txt_playername")->text();
        GlobalData::loggedPassword = password;
        // Set explicitly, so that a score left by an earlier player of this session does not show
        // for the new account.
        GlobalData::loggedScore = 0;
        // The globals are filled before this call, so the holder finds the new player's data
        // complete when it takes over.
        if (auto* h = hostOf<RegisterHolder>(this)) h->registrationCompleted();
    } else if (answer->codeIs(result, code::kEmailExists)) {
        refuse("Email address already in use!");
    } else if (answer->codeIs(result, code::kNameExists)) {
        refuse("Player name already taken!");
    } else if (answer->codeIs(result, code::kEmailInvalid)) {
        refuse("Error: Email address invalid!");
    }
}

}  // namespace quorvel
