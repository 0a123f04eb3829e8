// The lost run's result screen.
#include "run/game_over_controller.h"

#include "platform/display/text_field.h"
#include "run/game_over_reason.h"

namespace quorvel {

// Puts the reason's caption on a lost run's screen once the ResultScreen base has been built,
// which includes making the score form.
GameOverController::GameOverController(const QString& reason, int level, double score, int stars, const QString& user,
                                       const QString& password, const QByteArray& snapshot)
    : ResultScreen("GameOverController", kSoundFrame, "GameOverSound", kStopFrame, level, score, stars, user, password,
                   snapshot),
      gameOverReason(reason) {
    const QString text = reasonText(reason);
    if (!text.isEmpty())
        if (auto* field = child<qv::TextField>("gameOverText_mc.reason_txt")) field->setText(text);
}

QString GameOverController::reasonText(const QString& reason) {
    // The parameter does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces and types.
    if (reason == reason::kTooFast) return "DISQUALIFIED FOR BEING TOO FAST";
    if (reason == reason::kTooSlow) return "DISQUALIFIED FOR BEING TOO SLOW";
    if (reason == reason::kTimeOver) return "YOU RAN OUT OF TIME";
    if (reason == reason::kStopGame) return "YOU DECIDED TO STOP THE GAME";
    // "youwin" ends here too; the constructor takes the empty result as a sign to leave the
    // field's text alone.
    return {};
}

}  // namespace quorvel
