// Building the score form.
#include "service/score_form.h"

#include <QStringList>
#include <cmath>

#include "platform/app/random_source.h"
#include "service/random_text.h"

namespace quorvel {

// Fractions are cut, not rounded: 1234.9 gives "1234". Negative values, NaN and the infinities
// become "0", so the record always gets a plain number.
QString wholeNumberText(double v) {
    if (!std::isfinite(v) || v < 0) return QStringLiteral("0");
    // Doubles this large have no fraction left to cut, and the largest would overflow qint64, so
    // they are printed directly, still without an exponent.
    if (v >= 9.0e15) return QString::number(v, 'f', 0);
    return QString::number(qint64(std::floor(v)));
}

QString realScoreRecord(const ScoreRun& run, const QString& generatedKey) {
    const QString win = run.level >= 6 ? QStringLiteral("1") : QStringLiteral("0");
    return run.playerName + ',' + run.password + ',' + wholeNumberText(run.score) + ',' + win + ',' +
           wholeNumberText(run.stars) + ',' + generatedKey;
}

namespace {

// Name, password and score copy the real record's lengths, so a score of 1234 gets four random
// digits, and the key starts with the real timestamp. The separate statements fix the order of the
// draws.
QString decoyRecord(const ScoreRun& run, const QString& timestamp, qv::RandomSource& random) {
    const QString name = generateString(int(run.playerName.size()), random);
    const QString pass = generateString(int(run.password.size()), random);
    const QString score = generateNumber(int(wholeNumberText(run.score).size()), random);
    const QString win = generateNumber(1, random);
    const QString stars = generateNumber(1, random);
    const QString key = timestamp + generateString(40, random);
    return name + ',' + pass + ',' + score + ',' + win + ',' + stars + ',' + key;
}

// Gives 1 to 10: 0.37 becomes floor(3.7) + 1 = 4. Zero, negatives and NaN give 1, and a draw of
// 1.0 would reach 11 but is held at 10.
int drawPosition(qv::RandomSource& random) {
    const double r = random.next();
    if (!(r > 0.0)) return 1;
    const int v = int(std::floor(r * 10)) + 1;
    return v > 10 ? 10 : v;
}

}  // namespace

ScoreForm buildScoreForm(const ScoreRun& run, qint64 timestampMs, qv::RandomSource& random) {
    ScoreForm f;
    f.timestamp = QString::number(timestampMs);
    // The key comes first because the real record ends with it.
    f.generatedKey = f.timestamp + generateString(40, random);
    f.realRecord = realScoreRecord(run, f.generatedKey);
    const QString realData = scrambleValue(f.realRecord, random);

    QStringList positions;
    for (int i = 1; i <= kPositionListLength; ++i) {
        const int p = drawPosition(random);
        // Only the 17th draw decides the slot; the other 49 are drawn alike and merely surround
        // it.
        if (i == kRealSlotEntry) f.realKeyPosition = p;
        positions << QString::number(p);
    }
    f.positionList = positions.join(',');
    const QString positionKeys = scrambleValue(f.positionList, random);

    // The real slot lies in 1 to 10, so slot 11 is always left for the position list. With
    // position 4, slot 4 holds the real record and the other nine hold decoys, each drawn and
    // wrapped afresh.
    for (int s = 1; s <= kScoreSlots; ++s) {
        if (s == f.realKeyPosition) f.slotTexts.push_back(realData);
        else if (s == kScoreSlots) f.slotTexts.push_back(positionKeys);
        else f.slotTexts.push_back(scrambleValue(decoyRecord(run, f.timestamp, random), random));
    }
    return f;
}

}  // namespace quorvel
