#pragma once
// One row of the month's top list: a tappable clip that carries the listed player's id.

#include <QString>

#include "platform/timeline/movie_clip.h"

namespace quorvel {

class RankingListButton : public qv::MovieClip {
public:
    RankingListButton();
    QString player_id;  // as the service sent it; the profile gets it as a number
};

}  // namespace quorvel
