// The password-recovery window.
#include "service/recover_screen_controller.h"

#include "core/screen_host.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "service/protocol.h"
#include "service/service_answer.h"

namespace quorvel {

RecoverScreenController::RecoverScreenController() : qv::MovieClip("RecoverScreenController") {
    addStop(1);
    addStop(15);
    stop();
    field("status_txt")->setText("*Enter your email address");
    child<DisplayObject>("windowClose_btn")->setTapHandler([this] {
        clickSound.play();
        // Without a holder the tap only plays its sound; closing is left to the holder, not done
        // here.
        if (auto* h = hostOf<RecoverHolder>(this)) h->closeRecoverScreen();
    });
    // The first tap clears the authored hint once; later taps edit normally.
    qv::TextField* email = field("txt_email");
    email->setTapHandler([this] {
        clickSound.play();
        if (auto* f = field("txt_email")) {
            f->setText({});
            f->clearTapHandler();
        }
    });
    armSubmit();
}

qv::TextField* RecoverScreenController::field(const char* name) const { return child<qv::TextField>(name); }

// Called at construction and again after an empty field or an "error" answer, since userExistCheck
// disarms the button each time it runs.
void RecoverScreenController::armSubmit() {
    if (auto* b = child<DisplayObject>("submit_btn")) b->setTapHandler([this] { userExistCheck(); });
}

void RecoverScreenController::userExistCheck() {
    auto* submit = child<DisplayObject>("submit_btn");
    auto* email = field("txt_email");
    auto* status = field("status_txt");
    // All three objects are looked up before the button is disarmed, so a missing one ends the
    // check with the button still listening.
    if (!submit || !email || !status) return;
    // Disarmed before the request goes out, so a second tap cannot send a second one. A path that
    // lets the player try again has to call armSubmit.
    submit->clearTapHandler();
    const QString address = email->text();
    // Only emptiness is checked here. A mistyped address is sent as it is, and the service's
    // "error" answer brings the player back to the form.
    if (address.isEmpty()) {
        errorSound.play();
        status->setText("Enter your email address!");
        armSubmit();
        return;
    }
    clickSound.play();
    status->setText("One moment please...");
    qv::rt().http().send(recoveryRequest(serverBaseAddress(), address), guard(),
                         [this](const qv::HttpResponse& r) { recoverComplete(r); });
}

void RecoverScreenController::recoverComplete(const qv::HttpResponse& response) {
    if (!onStage()) return;  // the player closed the window meanwhile
    // I/O errors, undecodable answers and unknown codes leave the window waiting.
    if (!response.ok) return;
    const auto answer = ServiceAnswer::decode(response.body);
    if (!answer) return;
    if (answer->codeIs("resultRecover", code::kSent)) {
        clickSound.play();
        // The submit button is not armed again on this path, as the request has been fulfilled.
        gotoAndStop("sent");
    } else if (answer->codeIs("resultRecover", code::kError)) {
        errorSound.play();
        // The status line is looked up anew instead of being carried over from the send, and the
        // button is armed even if the line is missing.
        if (auto* status = field("status_txt")) status->setText("Incorrect email address!");
        armSubmit();
    }
}

}  // namespace quorvel
