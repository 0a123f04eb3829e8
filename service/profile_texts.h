#pragma once
// How a player profile writes the service's totals and a past game's fields on screen.

#include <QString>

namespace quorvel {

// Whole values carry ".0" (4 -> "4.0"); others show in full, neither rounded nor cut (3.75).
QString profileStarsText(double stars);
// At least two digits: below 10 a "0" goes first (7 -> "07"), 10 and more as they are.
QString profileTrophiesText(double trophies);
// "YYYY-MM-DD" and whatever follows it -> "DD/MM/YYYY".
QString profileDateText(const QString& dateCreated);
// Only the exact text "1" marks a won game.
QString profileTrophyFlag(const QString& trophies);

}  // namespace quorvel
