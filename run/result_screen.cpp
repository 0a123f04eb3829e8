// The result screens' shared construction, count-up, share box hand-over and stop.
#include "run/result_screen.h"

#include <cmath>

#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "service/my_rank_screen.h"
#include "service/save_score_controller.h"
#include "service/share_screen_controller.h"

namespace quorvel {

namespace {
// Drives a result screen along its timeline. The constructor registers the sound and stop frames,
// makes the score form and hooks a check that runs on each display frame. The check acts on two
// frame labels: "score" starts the timed count-up, "end" turns the check off and opens the share
// box. Closing that box slides the rank screen in from below.
constexpr qv::Millis kRankSlideMs = 500;
constexpr double kBelowStage = 800;
}  // namespace

ResultScreen::ResultScreen(const QString& symbolName, int soundFrame, const QString& soundName, int stopFrame,
                           int level, double score_, int stars_, const QString& user_, const QString& password,
                           const QByteArray& snapshot)
    : qv::MovieClip(symbolName), levels(level), score(score_), stars(stars_), user(user_), mapPicByteArray(snapshot) {
    // The name is captured by value because the script runs when the timeline reaches the frame,
    // after the constructor's reference parameter may be gone.
    addFrameScript(soundFrame, [this, soundName] {
        ownSound = qv::Sound(soundName);
        ownSound.play();
    });
    addStop(stopFrame);
    // The password goes straight into the score form; the screen keeps no copy of it.
    saveScoreController_mc = std::make_shared<SaveScoreController>(user, password, score, levels, stars, snapshot);
    saveScoreController_mc->setName(QStringLiteral("saveScoreController_mc"));
    saveScoreController_mc->setPosition(0, 0);
    addChild(saveScoreController_mc);
    // The listener belongs to this screen and dies with it.
    addEnterFrame([this] { checkFrame(); });
}

ResultScreen::~ResultScreen() = default;

void ResultScreen::checkFrame() {
    if (!checking_) return;
    const QString label = currentFrameLabel();
    if (label == QLatin1String("score")) {
        startCounting();
    } else if (label == QLatin1String("end")) {
        // Without this, a timeline resting on the "end" frame would add another share box on each
        // display frame.
        checking_ = false;
        showShareBox();
    }
}

void ResultScreen::startCounting() {
    const struct {
        const char* name;
        double y;
    } fields[] = {{"levels_txt", kLevelsY}, {"score_txt", kScoreY}, {"stars_txt", kStarsY}};
    for (const auto& f : fields)
        if (auto* field = childByName(QString::fromLatin1(f.name))) field->setPosition(kFieldX, f.y);
    countingTimer.setHandler([this] { populateScoreData(); });
    countingTimer.start();
}

void ResultScreen::populateScoreData() {
    const int n = ++updateCounter;
    // Ticks 1 to 15 draw; the sixteenth only stops the timer, so the finished numbers stay on
    // screen.
    if (n > kCountSteps) {
        stopCounting();
        return;
    }
    // The fraction is a double before it multiplies, as the numbers have always counted: a step
    // may show one less than the exact share of the score.
    const double f = double(n) / kCountSteps;
    // The level reached is not itself completed: a run lost on level 3 reads "2 of 5", a won run
    // (level 6) "5 of 5". This number does not count up.
    const QString levelsText = QString::number(levels - 1) + QStringLiteral(" of 5");
    // A score of 80 shows 5 at step 1 (80/15 is 5.33). At step 15 the fraction is exactly 1, so
    // the last value is the whole score, rounded down.
    const QString scoreText = QString::number(qint64(std::floor(score * f)));
    const QString starsText = QString::number(qint64(std::floor(stars * f))) + QStringLiteral(" of 5");
    if (auto* t = child<qv::TextField>(QStringLiteral("levels_txt"))) t->setText(levelsText);
    if (auto* t = child<qv::TextField>(QStringLiteral("score_txt"))) t->setText(scoreText);
    if (auto* t = child<qv::TextField>(QStringLiteral("stars_txt"))) t->setText(starsText);
    // previousScore begins as "0", so a score of 0 counts up without a beep.
    if (scoreText != previousScore) shortBeepSound.play();
    previousScore = scoreText;
}

void ResultScreen::stopCounting() {
    countingTimer.stop();
    countingTimer.setHandler(nullptr);
}

void ResultScreen::showShareBox() {
    const QString key = saveScoreController_mc ? saveScoreController_mc->generatedKey : QString();
    shareScreen_mc = std::make_shared<ShareScreenController>(user, score, levels, stars, key);
    shareScreen_mc->setName(QStringLiteral("shareScreen_mc"));
    shareScreen_mc->setPosition(0, 0);
    addChild(shareScreen_mc);
}

void ResultScreen::closeShareBox() {
    if (shareScreen_mc) {
        removeChild(shareScreen_mc.get());  // kept alive until its tap handler has returned
        shareScreen_mc.reset();
    }
    myRankScreen_mc = std::make_shared<MyRankScreen>();
    myRankScreen_mc->setName(QStringLiteral("myRankScreen_mc"));
    myRankScreen_mc->setPosition(0, kBelowStage);
    addChild(myRankScreen_mc);
    qv::rt().tweens().to(myRankScreen_mc, kRankSlideMs, qv::TweenTo().withY(0), qv::Ease::ExpoOut);
}

void ResultScreen::killAll() {
    killed_ = true;
    // A later "end" frame can then no longer open a share box on the discarded screen.
    checking_ = false;
    stopCounting();
    if (myRankScreen_mc) {
        myRankScreen_mc->killAll();
        removeChild(myRankScreen_mc.get());
        myRankScreen_mc.reset();
    }
}

}  // namespace quorvel
