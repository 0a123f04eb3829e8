#pragma once
// The share box after a run: asks whether to post the result on the social network's feed,
// opens the feed dialog in a new browser window on yes, and hands back to the result screen.

#include <QString>

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class ShareScreenController : public qv::MovieClip {
public:
    static constexpr int kAskFrame = 24;  // the question in full view
    static constexpr int kLastFrame = 45;

    // Made by a result screen when its timeline reaches "end" and added on top of it at (0, 0).
    // level: the level reached, 1 to 6; pictureKey: the score submission's key. Yes and no
    // listen from the first frame on.
    ShareScreenController(const QString& user, double score, int level, int stars, const QString& pictureKey);

    // The feed dialog's address for a result (settings feedDialogAddress, feedAppId and
    // webSiteAddress of the running app).
    static QString feedAddress(const QString& user, double score, int levels, int stars, const QString& picture);

    QString user;
    double score = 0;
    int levels = 0;  // levels completed, 0 to 5
    int stars = 0;
    QString picture;  // the picture key + ".jpg"

private:
    void onNo();
    void onYes();
    void onContinue();
    // Both answer buttons go quiet together, so the holder hears at most one answer.
    void disarmAnswers();
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
