#pragma once
// What the won and the lost result screen share: the game result they were made with, their
// timeline's sound and stop frames, the count-up of levels, score and stars, the score
// submission, the share box at the frame "end", the rank screen after it, and killAll.

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/screen_host.h"
#include "platform/sound/sound_system.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class SaveScoreController;
class ShareScreenController;
class MyRankScreen;

class ResultScreen : public qv::MovieClip, public ShareBoxHolder {
public:
    static constexpr int kCountSteps = 15;  // the count-up shows 15 steps, one per tick
    static constexpr double kFieldX = 82;
    static constexpr double kLevelsY = 163, kScoreY = 386, kStarsY = 636;

    ~ResultScreen() override;

    // Stops the frame check, the count-up and the rank screen before the run screen is
    // discarded (called by the run screen's killGame). Removes the rank screen; leaves the
    // score submission and a shown share box alone. Safe to call twice.
    void killAll();
    bool killed() const { return killed_; }

    // Called by the share box, from its tap handler, once the player is done with it. Removes
    // the share box and slides the rank screen in over this screen.
    void closeShareBox() override;

    int levels = 1;  // level reached: 1 to 5 lost, 6 won
    double score = 0;
    int stars = 0;
    QString user;
    QByteArray mapPicByteArray;  // the JPEG snapshot of the map
    int updateCounter = 0;
    QString previousScore = "0";

    std::shared_ptr<SaveScoreController> saveScoreController_mc;
    std::shared_ptr<ShareScreenController> shareScreen_mc;  // while the share box is shown
    std::shared_ptr<MyRankScreen> myRankScreen_mc;          // once the share box was closed

protected:
    // symbolName: the screen's own symbol; soundFrame makes and plays soundName once; the
    // timeline stops on stopFrame. The score goes to the game service before this returns.
    ResultScreen(const QString& symbolName, int soundFrame, const QString& soundName, int stopFrame, int level,
                 double score, int stars, const QString& user, const QString& password, const QByteArray& snapshot);

    qv::Timer countingTimer{50};
    qv::Sound shortBeepSound{"ShortBeepSound"};
    qv::Sound ownSound;

private:
    // Runs on every display frame until "end" or killAll; looks only at this frame's own label.
    void checkFrame();
    void startCounting();
    void populateScoreData();
    void stopCounting();
    void showShareBox();

    bool checking_ = true;
    bool killed_ = false;
};

}  // namespace quorvel
