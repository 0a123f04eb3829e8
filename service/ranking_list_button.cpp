// One row of the month's top list.
#include "service/ranking_list_button.h"

namespace quorvel {

RankingListButton::RankingListButton() : qv::MovieClip("RankingListButton") {}

}  // namespace quorvel
