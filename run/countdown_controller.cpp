// The level clock: counts down from the level's time limit on the app clock.
#include "run/countdown_controller.h"

#include "core/screen_host.h"
#include "platform/app/trace.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "run/game_over_reason.h"
#include "run/level_table.h"

namespace quorvel {

namespace {

QString twoDigits(std::int64_t v) { return qv::zeroPad(v, 2); }

}  // namespace

CountdownController::CountdownController() : qv::MovieClip("CountdownController") {
    updateTimer.setHandler([this] { updateTime(); });
}

void CountdownController::setLevel(int level) {
    if (level < 1 || level > LevelTable::kLevels) {
        qv::trace("countdown: no time limit for level " + QString::number(level));
        return;
    }
    secondsLeftPlayed = false;
    const LevelRow& row = LevelTable::row(level);
    timeLimit = row.timeLimitMs;
    showText(QString::fromLatin1(row.fullTimeText));
}

void CountdownController::initializeCountdown() {
    startTime = qv::rt().scheduler().now();
    updateTimer.start();  // a ticking clock is not started twice
}

void CountdownController::stopCountdown() { updateTimer.stop(); }

QString CountdownController::calculateTime(std::int64_t remainingMs) {
    const std::int64_t hundredths = (remainingMs % 1000) / 10;
    const std::int64_t seconds = (remainingMs / 1000) % 60;
    const std::int64_t minutes = remainingMs / 60000;
    return twoDigits(minutes) + ":" + twoDigits(seconds) + ":" + twoDigits(hundredths);
}

void CountdownController::updateTime() {
    // Always from the start time, so late or missed ticks never slow the clock down.
    const std::int64_t remaining = timeLimit - (qv::rt().scheduler().now() - startTime);
    if (remaining <= 0) {
        showText("00:00:00");
        updateTimer.stop();
        if (auto* host = hostOf<HudHolder>(this)) host->initGameOver(reason::kTimeOver);
        return;
    }
    // The warning comes with the first tick inside the 25th second, before that tick's text;
    // a second without any tick in it passes without a warning.
    if (remaining / 60000 == 0 && (remaining / 1000) % 60 == 25 && !secondsLeftPlayed) {
        secondsLeftPlayed = true;
        secondsLeftSound.play();
        if (auto* host = hostOf<HudHolder>(this)) host->disableStar();
    }
    showText(calculateTime(remaining));
}

void CountdownController::showText(const QString& text) {
    if (auto* field = child<qv::TextField>("countdown_txt")) field->setText(text);
}

}  // namespace quorvel
