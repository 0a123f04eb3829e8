// The score submission of a finished run and the map picture upload that follows it.
#include "service/save_score_controller.h"

#include <memory>

#include "platform/runtime.h"
#include "platform/time/scheduler.h"
#include "service/protocol.h"
#include "service/score_form.h"
#include "service/service_answer.h"
#include "service/upload_body.h"

namespace quorvel {

namespace {

// What the score answer needs for the upload. It belongs to the exchange, not to the screen:
// the answer handler holds it, so it lives exactly as long as the exchange is under way and
// goes when the answer (or the I/O error) has been handled, whatever became of the screens.
struct PendingSubmission {
    QString base;
    QString generatedKey;
    QByteArray mapPicByteArray;
};

// The service's answer is not read; the guard lives in the handler so the upload is never
// dropped for want of an owner.
void saveMapPicture(const PendingSubmission& s) {
    const QByteArray boundary = UploadBoundary::current();
    const QByteArray body = uploadBody(boundary, pictureFileName(s.generatedKey), s.mapPicByteArray);
    auto owner = std::make_shared<int>(0);
    qv::rt().http().send(uploadRequest(s.base, boundary, body), owner,
                         [owner](const qv::HttpResponse&) { /* whatever it says, nothing changes */ });
}

void sendDataComplete(const PendingSubmission& s, const qv::HttpResponse& response) {
    if (!response.ok) return;  // no message, no upload, no second attempt
    const auto answer = ServiceAnswer::decode(response.body);
    if (!answer || !answer->codeIs("resultData", code::kCompleted)) return;
    saveMapPicture(s);
}

}  // namespace

SaveScoreController::SaveScoreController(const QString& user, const QString& password, double score, double level,
                                         double stars, const QByteArray& jpegBytes) {
    createDataToSend(user, password, score, level, stars, jpegBytes);
}

void SaveScoreController::createDataToSend(const QString& user, const QString& password, double score, double level,
                                           double stars, const QByteArray& jpegBytes) {
    ScoreRun run;
    run.playerName = user;
    run.password = password;
    run.score = score;
    run.level = level;
    run.stars = stars;
    const ScoreForm form = buildScoreForm(run, qv::rt().scheduler().wallNow(), qv::rt().random());
    generatedKey = form.generatedKey;

    auto pending = std::make_shared<PendingSubmission>();
    pending->base = serverBaseAddress();
    pending->generatedKey = generatedKey;
    pending->mapPicByteArray = jpegBytes;
    qv::rt().http().send(scoreRequest(pending->base, form.slotTexts), pending,
                         [pending](const qv::HttpResponse& r) { sendDataComplete(*pending, r); });
}

}  // namespace quorvel
