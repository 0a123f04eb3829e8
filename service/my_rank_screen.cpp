// The rank screen after a run.
#include "service/my_rank_screen.h"

#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "service/ranking_list_button.h"
#include "service/top_list_view.h"

namespace quorvel {

// The own standing goes out at once; the run's score submission may still be under way, so
// the standing may not count the run yet.
MyRankScreen::MyRankScreen() : StandingScreen(QStringLiteral("MyRankScreen")) { getMyRankingData(); }

void MyRankScreen::showRankPosition() {
    if (myRankDataArray.empty()) return;
    const int index = ownRowIndex(rankingDataArray, myRankDataArray.front().rank);
    if (index < 0) return;
    const auto& row = listButtonsArray[std::size_t(index)];
    row->gotoAndStop(QStringLiteral("flash"));

    const RankPositionMove move = rankPositionMove(row->y(), containerOriginalHeight, myRankListContainer_mc->height());
    auto& tweens = qv::rt().tweens();
    if (move.moveList)
        tweens.to(myRankListContainer_mc, kRankPositionTweenMs, qv::TweenTo().withY(move.listY), qv::Ease::ExpoOut);
    auto* knob = myRankScreenScroller_mc->childByName(QStringLiteral("myRankScreenScroller_btn"));
    if (!knob) return;
    const auto g = guard();
    // The knob belongs to this screen; the completion only runs while the screen lives.
    tweens.to(knob->shared_from_this(), kRankPositionTweenMs, qv::TweenTo().withY(move.knobY), qv::Ease::ExpoOut, 0,
              [this, g, knob] {
                  if (g.expired()) return;
                  scrollerLastPosition = knob->y();
              });
}

}  // namespace quorvel
