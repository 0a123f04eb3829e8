// The rank screen after a run (standing and top list come with the player menu's work).
#include "service/my_rank_screen.h"

namespace quorvel {

MyRankScreen::MyRankScreen() : qv::MovieClip("MyRankScreen") {}
void MyRankScreen::killAll() {}

}  // namespace quorvel
