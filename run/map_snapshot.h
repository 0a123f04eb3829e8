#pragma once
// The end-of-run picture of the map that goes with the score: the top-left square of a display
// object, drawn in its own coordinates on opaque white, as JPEG.

#include <QByteArray>

namespace qv {
class DisplayObject;
}

namespace quorvel {

inline constexpr int kSnapshotSize = 480;  // pixels on each side
inline constexpr int kSnapshotQuality = 100;

// Where the object lies on the screen plays no part. An empty array when encoding fails.
QByteArray encodeSnapshot(qv::DisplayObject& source);

}  // namespace quorvel
