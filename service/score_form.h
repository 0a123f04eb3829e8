#pragma once
// The score form of a finished run: the real record hidden among nine decoys, and the position
// list whose fixed entry tells the game service which of the first ten slotTexts is real.

#include <QString>
#include <vector>

namespace qv {
class RandomSource;
}

namespace quorvel {

inline constexpr int kScoreSlots = 11;          // var1..var11; var11 is the position list
inline constexpr int kPositionListLength = 50;  // whole numbers 1..10
// The entry of the position list (counted from 1) that names the real record's slot. The game
// service reads the same entry; change both together.
inline constexpr int kRealSlotEntry = 17;

struct ScoreRun {
    QString playerName;
    QString password;
    double score = 0;  // whole points
    double level = 1;  // level reached, 1..6; 6 means all five levels were completed
    double stars = 0;  // 0..5
};

struct ScoreForm {
    QString timestamp;     // wall-clock milliseconds when the submission started, plain digits
    QString generatedKey;  // timestamp + 40 random letters and digits: the picture key
    QString realRecord;    // the record before wrapping
    QString positionList;  // the 50 numbers before wrapping
    int realKeyPosition = 1;
    std::vector<QString> slotTexts;  // the 11 wrapped texts, slot 1 first
};

// Whole numbers of the record in plain digits (no sign, fraction or exponent).
QString wholeNumberText(double v);
// "name,password,score,winflag,stars,key".
QString realScoreRecord(const ScoreRun& run, const QString& generatedKey);

// Draws in this order: the key's 40 characters, the real record's wrapping, the 50 positions,
// their wrapping, then each decoy of slotTexts 1..10 in slot order (its fields, then its wrapping).
ScoreForm buildScoreForm(const ScoreRun& run, qint64 timestampMs, qv::RandomSource& random);

}  // namespace quorvel
