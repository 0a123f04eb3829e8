// The own standing, the count-up and the month's top list, shared by the player menu and the
// rank screen after a run.
#include "service/standing_screen.h"

#include <cmath>

#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "service/player_profile_screen.h"
#include "service/protocol.h"
#include "service/ranking_list_button.h"
#include "service/service_answer.h"
#include "service/top_list_view.h"

namespace quorvel {

namespace {

// A field the symbol lacks is passed over silently, which lets screens and list rows with
// different artwork share the same calls.
void setText(const qv::DisplayObject& screen, const QString& name, const QString& text) {
    if (auto* field = screen.child<qv::TextField>(name)) field->setText(text);
}

void setShown(const qv::DisplayObject& screen, const QString& name, bool shown) {
    if (auto* clip = screen.childByName(name)) clip->setVisible(shown);
}

}  // namespace

// Nothing is requested yet: the derived screen first adds its own controls and then calls
// getMyRankingData(), so that standingArrived() finds them in place.
StandingScreen::StandingScreen(const QString& symbolName) : qv::MovieClip(symbolName) {
    // The scroller follows the finger through touch begin, move and end.
    qv::rt().stage().setTouchPointMode(true);
    setText(*this, QStringLiteral("topPlayers_txt"),
            QStringLiteral("TOP PLAYERS - ") + GlobalData::currentMonth.value_or(QString()));
    armLoader(QStringLiteral("myRankLoaderTop_mc"));
    armLoader(QStringLiteral("myRankLoaderBot_mc"));
}

// The subscriptions come from the runtime's stage, so they are dropped here only while a runtime
// is still installed.
StandingScreen::~StandingScreen() {
    if (qv::Runtime::installed()) dropTouchListeners();
}

void StandingScreen::armLoader(const QString& name) {
    auto* loader = child<qv::MovieClip>(name);
    if (!loader) return;
    loader->setVisible(true);
    // The circle ticks round once per loop of the clip, each time its playhead enters frame 1.
    // The script lives in the loader and only touches the loader's own child.
    loader->addFrameScript(1, [loader] {
        if (auto* circle = loader->childByName(QStringLiteral("loadingCircle_mc")))
            circle->setRotation(circle->rotation() - 50);
    });
    loader->play();
}

// --- own standing --------------------------------------------------------------------------

void StandingScreen::getMyRankingData() {
    const qv::HttpRequest request = ownStandingRequest(serverBaseAddress(), GlobalData::loggedUser.value_or(QString()),
                                                       GlobalData::loggedPassword.value_or(QString()));
    // The callback holds a bare this, so guard() goes with the request to tie the answer to the
    // screen's life, as the row handlers do with their own check.
    qv::rt().http().send(request, guard(), [this](const qv::HttpResponse& r) { requestMyRankingComplete(r); });
}

void StandingScreen::requestMyRankingComplete(const qv::HttpResponse& response) {
    // A filled myRankDataArray marks the standing as taken, so a second answer cannot restart the
    // count-up.
    if (stopped_ || !response.ok || !myRankDataArray.empty()) return;
    const auto answer = ServiceAnswer::decode(response.body);
    // Only the presence of the ID is required. Other missing values become empty texts and count
    // up as 0.
    if (!answer || !answer->has(QStringLiteral("resultPlayerID"))) return;

    OwnStanding standing;
    standing.playerID = answer->textOr(QStringLiteral("resultPlayerID"));
    standing.rank = answer->textOr(QStringLiteral("resultRank"));
    standing.score = answer->textOr(QStringLiteral("resultScore"));
    standing.trophies = answer->textOr(QStringLiteral("resultTrophies"));
    standing.stars = answer->textOr(QStringLiteral("resultStars"));
    standing.games = answer->textOr(QStringLiteral("resultGames"));
    myRankDataArray = {standing};
    // Unlike the texts above, a missing total reads as not-a-number. Unless the rank is 1, the
    // angle is then not a number either, and populateMyRank() leaves the needle alone.
    totalPlayers = answer->number(QStringLiteral("resultTotalRanks"));
    rankPercentage = rankMeterAngle(textToNumber(standing.rank), totalPlayers);

    setShown(*this, QStringLiteral("myRankLoaderTop_mc"), false);
    standingArrived();
    countingTimer.setHandler([this] { populateMyRank(); });
    countingTimer.start();
}

// Runs once per timer tick. From 0 the counter goes 2, 4, 6, 8, 9, 9.5 and so on up to 15, which
// takes 23 ticks; the 24th reaches 15.125 and ends the count, about 1.2 seconds after the start.
void StandingScreen::populateMyRank() {
    updateCounter = nextCountUpCounter(updateCounter);
    // The comparison must stay strict: at exactly 15 the fraction is 1, and that tick is the one
    // that shows the full values.
    if (updateCounter > kCountUpSteps) {
        // The timer has to stop before the list is requested, or each further tick would send
        // another request.
        stopCounting();
        loadXMLPlayerList();
        return;
    }
    const double f = updateCounter / kCountUpSteps;
    const CountUpStep step = countUpStep(myRankDataArray.front(), rankPercentage, f);
    setText(*this, QStringLiteral("rank_txt"), step.rank);
    setText(*this, QStringLiteral("score_txt"), step.score);
    setText(*this, QStringLiteral("games_txt"), step.games);
    setText(*this, QStringLiteral("trophies_txt"), step.trophies);
    setText(*this, QStringLiteral("stars_txt"), step.stars);
    // A standing without usable numbers leaves the needle where it is rather than nowhere.
    if (std::isfinite(step.meterRotation))
        if (auto* needle = childByName(QStringLiteral("myRankMeterBar_mc.myRankMeterBar_gfx")))
            needle->setRotation(step.meterRotation);
    // The beep follows the displayed text, not the tick, so steps that floor to the same score are
    // silent. As previousScore starts at "0", a score of 0 makes no sound at all.
    if (step.score != previousScore) shortBeepSound.play();
    previousScore = step.score;
}

void StandingScreen::stopCounting() {
    countingTimer.setHandler({});
    countingTimer.stop();
}

// Stopping the timer does not recall a request already under way; the flag makes both answer
// handlers return early.
void StandingScreen::killAll() {
    stopped_ = true;
    stopCounting();
}

// --- top list ------------------------------------------------------------------------------

void StandingScreen::loadXMLPlayerList() {
    qv::rt().http().send(topListRequest(serverBaseAddress(), nocacheNow()), guard(),
                         [this](const qv::HttpResponse& r) { loadXMLPlayerListCompleted(r); });
}

void StandingScreen::loadXMLPlayerListCompleted(const qv::HttpResponse& response) {
    // The container exists from the first line of createList() on, so it doubles as the mark that
    // the list has been built.
    if (stopped_ || !response.ok || myRankListContainer_mc) return;
    auto rows = readTopList(response.body);
    if (!rows) return;
    rankingDataArray = std::move(*rows);
    createList();
}

// Inserting at the profile's index pushes the profile up by one: with the profile at 5, the part
// takes 5 and the profile moves to 6. Parts added one after another therefore keep their order
// beneath it.
void StandingScreen::addBelowProfile(const std::shared_ptr<qv::DisplayObject>& part) {
    const int profileAt = playerProfileScreen_mc ? childIndex(playerProfileScreen_mc.get()) : -1;
    if (profileAt >= 0) addChildAt(part, profileAt);
    else addChild(part);
}

void StandingScreen::createList() {
    myRankListContainer_mc = std::make_shared<qv::MovieClip>(QStringLiteral("MyRankListContainer"));
    myRankListContainer_mc->setName(QStringLiteral("myRankListContainer_mc"));
    myRankListContainer_mc->setPosition(0, containerStartPosY);
    addBelowProfile(myRankListContainer_mc);
    myRankContainerMask_mc = std::make_shared<qv::MovieClip>(QStringLiteral("MyRankContainerMask"));
    myRankContainerMask_mc->setName(QStringLiteral("myRankContainerMask_mc"));
    myRankContainerMask_mc->setPosition(0, containerStartPosY);
    addBelowProfile(myRankContainerMask_mc);
    myRankListContainer_mc->setMask(myRankContainerMask_mc);
    // Must be measured before any row is added: the scroller takes this as the height of the
    // visible window and the later height as that of the whole list.
    containerOriginalHeight = myRankListContainer_mc->height();

    const auto g = guard();
    double nextRowY = 0;
    int k = 0;
    for (const TopListRow& record : rankingDataArray) {
        ++k;
        auto row = std::make_shared<RankingListButton>();
        row->setPosition(0, nextRowY);
        myRankListContainer_mc->addChild(row);
        nextRowY += row->height();  // as authored, before the frame and texts change it
        row->gotoAndStop(rowFrameLabel(k));
        setText(*row, QStringLiteral("rank_txt"), record.rank);
        setText(*row, QStringLiteral("name_txt"), record.playerName);
        setText(*row, QStringLiteral("score_txt"), record.score);
        row->player_id = record.playerId;
        setText(*row, QStringLiteral("trophies_txt"), rowTrophiesText(record.trophies));
        // The offset is added to the authored x, so it may be applied only once per row. Stars
        // that are no number give an offset of 0.
        if (auto* starsMask = row->childByName(QStringLiteral("rankingListStarsMask_mc")))
            starsMask->setX(starsMask->x() + starsMaskOffset(record.stars));
        // The handler lives in the row; the screen it calls may be gone by then.
        RankingListButton* tapped = row.get();
        // The row owns this handler, so it captures a bare pointer to itself; a shared pointer
        // would form a cycle and keep the row alive for good.
        row->setTapHandler([this, g, tapped] {
            if (g.expired()) return;
            openPlayerProfile(textToNumber(tapped->player_id));
        });
        // Filled in the order of rankingDataArray, so an index into one fits the other.
        listButtonsArray.push_back(row);
    }

    setShown(*this, QStringLiteral("myRankLoaderBot_mc"), false);
    if (auto info = GlobalData::infoScreen.lock()) info->showScreen(QStringLiteral("myrank"));
    initScrollerBar();
    listBuilt();
}

void StandingScreen::openPlayerProfile(double playerId) {
    clickSound.play();
    if (auto info = GlobalData::infoScreen.lock()) info->turnOffScreen();
    // The old profile must go before the pointer is overwritten, because closePlayerProfile()
    // finds it through that pointer; otherwise it would stay in the tree.
    closePlayerProfile();
    playerProfileScreen_mc = std::make_shared<PlayerProfileScreen>(playerId);
    playerProfileScreen_mc->setName(QStringLiteral("playerProfileScreen_mc"));
    playerProfileScreen_mc->setPosition(0, 0);
    addChild(playerProfileScreen_mc);
}

void StandingScreen::closePlayerProfile() {
    if (!playerProfileScreen_mc) return;
    removeChild(playerProfileScreen_mc.get());
    // This may release the last hold on the profile, so a profile that calls in from its close
    // button must not rely on its own members afterwards.
    playerProfileScreen_mc.reset();
}

// --- scroller ------------------------------------------------------------------------------

void StandingScreen::initScrollerBar() {
    myRankScreenScroller_mc = std::make_shared<qv::MovieClip>(QStringLiteral("MyRankScreenScroller"));
    myRankScreenScroller_mc->setName(QStringLiteral("myRankScreenScroller_mc"));
    myRankScreenScroller_mc->setPosition(kScrollerX, containerStartPosY);
    addBelowProfile(myRankScreenScroller_mc);
    if (auto* knob = myRankScreenScroller_mc->childByName(QStringLiteral("myRankScreenScroller_btn"))) {
        const auto g = guard();
        knob->onTouchBegin([this, g](QPointF p) {
            if (!g.expired()) onTouchBegin(p);
        });
    }
}

void StandingScreen::dropTouchListeners() {
    touchMove_.reset();
    touchEnd_.reset();
}

void StandingScreen::onTouchBegin(QPointF stagePoint) {
    startTouchPosition = stagePoint.y();
    // A second touch may begin before the first has ended; dropping the old pair first keeps one
    // drag from being handled twice.
    dropTouchListeners();
    auto& stage = qv::rt().stage();
    // Move and end are heard on the stage rather than on the knob, so the drag goes on when the
    // finger slides off it.
    touchMove_ = stage.addTouchMoveListener([this](QPointF p) { onTouchMove(p); });
    touchEnd_ = stage.addTouchEndListener([this](QPointF) { onTouchEnd(); });
}

void StandingScreen::onTouchMove(QPointF stagePoint) {
    auto* knob = myRankScreenScroller_mc->childByName(QStringLiteral("myRankScreenScroller_btn"));
    if (!knob) return;
    // The knob moves by the finger's travel since the touch began: from 400 to 430 with a last
    // position of 50 gives 80, before clamping to the knob's range.
    const double p = knobForDrag(stagePoint.y(), startTouchPosition, scrollerLastPosition);
    knob->setY(p);
    moveRankingList(p);
}

void StandingScreen::onTouchEnd() {
    // The clamped y is stored, so a finger that overshot the end leaves no surplus for the next
    // drag.
    if (auto* knob = myRankScreenScroller_mc->childByName(QStringLiteral("myRankScreenScroller_btn")))
        scrollerLastPosition = knob->y();
    dropTouchListeners();
}

// The list moves against the knob by its share of the hidden height: a list of 900 in a window of
// 400, with the share at one half, shifts up by 250.
void StandingScreen::moveRankingList(double knob) {
    myRankListContainer_mc->setY(listYForKnob(knob, myRankListContainer_mc->height(), containerOriginalHeight));
}

}  // namespace quorvel
