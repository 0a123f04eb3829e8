#pragma once
// What the won and the lost result screen share: the game result they were made with, their
// timeline's sound and stop frames, and killAll.

#include <QByteArray>
#include <QString>

#include "app/screen_host.h"
#include "platform/sound/sound_system.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class ResultScreen : public qv::MovieClip, public ScreenHost {
public:
    // Stops what the screen has under way before the run screen is discarded (called by the
    // run screen's killGame). Does not change the tree above the screen; safe to call twice.
    void killAll();
    bool killed() const { return killed_; }

    int levels = 1;          // level reached: 1 to 5 lost, 6 won
    double score = 0;
    int stars = 0;
    QString user;
    QByteArray mapPicByteArray;  // the JPEG snapshot of the map
    int updateCounter = 0;
    QString previousScore = "0";

protected:
    // symbolName: the screen's own symbol; soundFrame makes and plays soundName once; the
    // timeline stops on stopFrame.
    ResultScreen(const QString& symbolName, int soundFrame, const QString& soundName, int stopFrame, int level,
                 double score, int stars, const QString& user, const QString& password, const QByteArray& snapshot);
    // Held only for the score submission; never shown, traced or stored.
    const QString& password() const { return password_; }

    qv::Timer countingTimer{50};
    qv::Sound shortBeepSound{"ShortBeepSound"};
    qv::Sound ownSound;

private:
    QString password_;
    bool killed_ = false;
};

}  // namespace quorvel
