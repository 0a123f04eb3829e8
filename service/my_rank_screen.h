#pragma once
// The rank screen after a run: the player's updated standing and the month's top players, with
// the player's own row picked out and scrolled into view.

#include "service/standing_screen.h"

namespace quorvel {

class MyRankScreen : public StandingScreen {
public:
    // Made by a result screen when the share box closes; the result screen slides it in and
    // stops it with killAll before it removes it.
    MyRankScreen();

private:
    // Runs once, when the top list is built.
    void listBuilt() override { showRankPosition(); }
    // Flashes the first row with the player's own rank text and scrolls list and knob to it.
    void showRankPosition();
};

}  // namespace quorvel
