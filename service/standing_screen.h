#pragma once
// What the player menu and the rank screen after a run have in common: the player's own standing
// counted up beside the rank meter, then the month's top list with tappable rows, a scroller
// and player profiles opened over everything.
//
// Life of one screen: the own standing is asked for when the screen is made; its answer hides
// the upper loading clip and starts the 50 ms count-up; the count-up's end asks for the top
// list; its answer builds the rows, hides the lower loading clip, asks the tips overlay for the
// "myrank" tip and adds the scroller. An I/O error or an answer that cannot be used stops that
// road where it is, with the loading clips still turning. Each exchange is made once.

#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "core/screen_host.h"
#include "platform/base/subscription.h"
#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"
#include "service/standing_view.h"
#include "service/xml_answers.h"

namespace quorvel {

class PlayerProfileScreen;
class RankingListButton;

class StandingScreen : public qv::MovieClip, public ProfileHolder {
public:
    ~StandingScreen() override;

    // Called by the holder right before it removes the screen: stops the count-up. Answers that
    // come in afterwards are ignored, so a stopped screen never starts anything again.
    // Does not change the tree.
    void killAll();
    // Called by the open profile's close button: removes the profile (nothing when none is open).
    void closePlayerProfile() override;

    // The own standing, once it has come (the only entry).
    std::vector<OwnStanding> myRankDataArray;
    double totalPlayers = 0;
    double rankPercentage = 0;  // the meter's angle, worked out once from the answer
    double updateCounter = 0;
    QString previousScore = QStringLiteral("0");
    qv::Timer countingTimer{kCountUpIntervalMs};

    // The top list, once it has come.
    std::vector<TopListRow> rankingDataArray;
    std::vector<std::shared_ptr<RankingListButton>> listButtonsArray;
    const double containerStartPosY = 320;
    double containerOriginalHeight = 0;  // H0: the container's height before any row
    double startTouchPosition = 0;
    double scrollerLastPosition = 0;  // the next drag starts from here, not from the knob's y

    std::shared_ptr<qv::MovieClip> myRankListContainer_mc;
    std::shared_ptr<qv::MovieClip> myRankContainerMask_mc;
    std::shared_ptr<qv::MovieClip> myRankScreenScroller_mc;
    std::shared_ptr<PlayerProfileScreen> playerProfileScreen_mc;

protected:
    // Builds the shared part from the screen's own symbol: touch-point input, the heading, both
    // loading clips turning. The screen then adds its own controls and calls getMyRankingData().
    explicit StandingScreen(const QString& symbolName);

    // Sends the own-standing request; the last step of construction.
    void getMyRankingData();

    // Called once the own standing has been taken, after the upper loading clip is hidden and
    // before the count-up starts. May change the screen's own controls.
    virtual void standingArrived() {}
    // Called once the top list is built and the scroller added. May move the list and the knob.
    virtual void listBuilt() {}

    // A row tap and the player menu's own-profile button: a tap sound, the tip off, and a fresh
    // profile of that player over everything, replacing one that is open.
    void openPlayerProfile(double playerId);

    qv::Sound clickSound{"Beep1Sound"};
    qv::Sound shortBeepSound{"ShortBeepSound"};

private:
    void armLoader(const QString& name);
    void requestMyRankingComplete(const qv::HttpResponse& response);
    void populateMyRank();
    void stopCounting();
    void loadXMLPlayerList();
    void loadXMLPlayerListCompleted(const qv::HttpResponse& response);
    void createList();
    void initScrollerBar();
    void onTouchBegin(QPointF stagePoint);
    void onTouchMove(QPointF stagePoint);
    void onTouchEnd();
    void moveRankingList(double knob);
    void dropTouchListeners();
    // Puts code-made parts below an open profile, so that the profile stays on top.
    void addBelowProfile(const std::shared_ptr<qv::DisplayObject>& part);

    bool stopped_ = false;
    qv::Subscription touchMove_, touchEnd_;  // while the scroller's knob is dragged
};

}  // namespace quorvel
