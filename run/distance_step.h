#pragma once
// What a movement fix's distance from the level's start scores: the radar rings it reaches and
// the checkpoint that completes the level. The run screen plays, scores and sounds the events.

#include <vector>

#include "run/level_table.h"

namespace quorvel {

enum class DistanceEvent {
    InnerRing,   // one third of the level's distance reached
    MiddleRing,  // two thirds
    Checkpoint,  // the whole distance: the level is completed
};

// Which rings still wait to be reached in this level (a ring that has played never scores again).
struct RingsWaiting {
    bool inner = true;
    bool middle = true;
};

// The events of one distance `km` (in kilometres) in the level of `row`, in the order they
// happen: each threshold is "at least", and one fix may reach all three. A distance that is not
// a number reaches nothing.
std::vector<DistanceEvent> distanceEvents(const LevelRow& row, double km, RingsWaiting waiting);

}  // namespace quorvel
