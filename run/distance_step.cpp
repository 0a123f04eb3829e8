// Ring and checkpoint decisions of the distance step.
#include "run/distance_step.h"

namespace quorvel {

std::vector<DistanceEvent> distanceEvents(const LevelRow& row, double km, RingsWaiting waiting) {
    std::vector<DistanceEvent> events;
    if (waiting.inner && km >= row.innerKm) events.push_back(DistanceEvent::InnerRing);
    if (waiting.middle && km >= row.middleKm) events.push_back(DistanceEvent::MiddleRing);
    // No ring test here: the level ends at once, so the checkpoint cannot score twice.
    if (km >= row.checkKm) events.push_back(DistanceEvent::Checkpoint);
    return events;
}

}  // namespace quorvel
