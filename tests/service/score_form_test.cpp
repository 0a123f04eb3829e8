// The score form and the picture upload body, as the game service unwraps and reads them.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "platform/app/random_source.h"
#include "platform/testing/scripted_random.h"
#include "service/random_text.h"
#include "service/score_form.h"
#include "service/upload_body.h"
#include "tools/lib/game_service.h"

using namespace quorvel;

namespace {

TEST(ScoreForm, RealRecordStandsWhereTheFixedEntrySaysAndDecoysMatchItsShape) {
    qv::ScriptedRandom random;
    // Score 0, level 6, 3 stars. Level 6 becomes the win flag 1, so the record reads
    // "Runner7,pw12,0,1,3," and then the key; the level itself is not sent.
    const ScoreRun run{"Runner7", "pw12", 0, 6, 3};
    const ScoreForm f = buildScoreForm(run, 1767225600123, random);
    // Ten slots for records and an eleventh, index 10, for the scrambled list of positions.
    ASSERT_EQ(f.slotTexts.size(), 11u);
    EXPECT_EQ(f.generatedKey.size(), 53);
    EXPECT_TRUE(f.generatedKey.startsWith("1767225600123"));
    EXPECT_EQ(f.realRecord, "Runner7,pw12,0,1,3," + f.generatedKey);

    const auto positions = dev::unscrambleValue(f.slotTexts[10]);
    ASSERT_TRUE(positions);
    const QStringList list = positions->split(',');
    ASSERT_EQ(list.size(), kPositionListLength);
    for (const QString& p : list) EXPECT_TRUE(p.toInt() >= 1 && p.toInt() <= 10) << p.toStdString();
    // Slots and list entries count from 1, hence the "- 1" for each index. The entry at
    // kRealSlotEntry names the slot with the real record; the other entries are in range too and
    // do not give it away.
    EXPECT_EQ(list[kRealSlotEntry - 1].toInt(), f.realKeyPosition);

    // Field lengths are copied from the real record: seven characters for "Runner7", four for
    // "pw12", one digit for score 0. Decoys also share its timestamp, so length and time tell
    // nothing.
    const QRegularExpression decoy("^[A-Za-z0-9]{7},[A-Za-z0-9]{4},[0-9],[0-9],[0-9],1767225600123[A-Za-z0-9]{40}$");
    // Starts with the real key, so a decoy that reused it would leave the set below ten.
    std::set<QString> keys{f.generatedKey};
    for (int s = 1; s <= 10; ++s) {
        const auto text = dev::unscrambleValue(f.slotTexts[size_t(s - 1)]);
        ASSERT_TRUE(text) << s;
        if (s == f.realKeyPosition) {
            EXPECT_EQ(*text, f.realRecord);
            continue;
        }
        EXPECT_TRUE(decoy.match(*text).hasMatch()) << text->toStdString();
        // Field 5, counted from 0, is the sixth and last one: the key.
        keys.insert(text->section(',', 5));
    }
    EXPECT_EQ(keys.size(), 10u) << "each decoy draws its own key characters";
}

// A random source that always draws the same number.
class SameDraw : public qv::RandomSource {
public:
    explicit SameDraw(double v) : v_(v) {}
    double next() override { return v_; }

private:
    double v_;
};

// A decoy's win flag and stars are random digits like any other: every digit from 0 to 9 can
// stand there, not only what a real record holds (0 or 1, 0 to 5).
TEST(ScoreForm, DecoyWinAndStarsFieldsSpanAllTenDigits) {
    // The two ends of the digit range: 0.0 * 10 floors to 0 and 0.95 * 10 floors to 9.
    for (const auto& [draw, digit] : {std::pair{0.0, "0"}, std::pair{0.95, "9"}}) {
        SameDraw random(draw);
        const ScoreForm f = buildScoreForm({"Runner7", "pw12", 240, 3, 1}, 1767225600123, random);
        int decoys = 0;
        for (int s = 1; s <= 10; ++s) {
            if (s == f.realKeyPosition) continue;
            const auto text = dev::unscrambleValue(f.slotTexts[size_t(s - 1)]);
            ASSERT_TRUE(text) << s;
            const QStringList fields = text->split(',');
            ASSERT_EQ(fields.size(), 6) << text->toStdString();
            // The real score 240 has three digits, so a decoy shows "000" or "999" and keeps that
            // width.
            EXPECT_EQ(fields[2], QString(3, QChar(digit[0]))) << "score digits, draw " << draw;
            EXPECT_EQ(fields[3], digit) << "win flag, draw " << draw;
            EXPECT_EQ(fields[4], digit) << "stars, draw " << draw;
            ++decoys;
        }
        // Makes sure the loop did compare nine slots and skipped a single one, the real record's.
        EXPECT_EQ(decoys, 9);
    }
}

// Levels 1 and 5 lie below the winning level and 6 is on it. The timestamp can be a plain 1
// because the comparison stops before the key. Large whole numbers must come out in full digits:
// 1e7 as "10000000", without an exponent.
TEST(ScoreForm, WinFlagAndNumbers) {
    for (double level : {1.0, 5.0, 6.0}) {
        qv::ScriptedRandom random;
        const ScoreForm f = buildScoreForm({"a", "b", 9680, level, 5}, 1, random);
        EXPECT_EQ(f.realRecord.section(',', 0, 4), QString("a,b,9680,") + (level >= 6 ? "1" : "0") + ",5");
    }
    EXPECT_EQ(wholeNumberText(1e7), "10000000");
}

TEST(ScoreForm, WrappingIsUndoneByDropThreeBase64Twice) {
    qv::ScriptedRandom random;
    // The values cover the edge cases: an empty text, commas as they separate a record's fields,
    // and a letter outside ASCII that is lost unless both sides use the same encoding.
    for (const QString& v : {QString(""), QString("abc"), QString("x,y,z"), QString::fromUtf8("Jürgen")}) {
        EXPECT_EQ(dev::unscrambleValue(scrambleValue(v, random)), v);
        EXPECT_EQ(dev::unwrapValue(wrapValue(v, random)), v);
    }
    // The worked example of a registration value: drawn "Qz7", name "abc".
    qv::ScriptedRandom qz7;
    // Lower case letters take 0 to 25, capitals 26 to 51 and digits 52 to 61, so 42, 25 and 59 are
    // "Q", "z" and "7".
    for (double i : {42.0, 25.0, 59.0}) qz7.push((i + 0.5) / 62);
    EXPECT_EQ(wrapValue("abc", qz7), "UXo3WVdKag==");
}

TEST(RandomText, EveryCharacterCanComeAtEveryPlace) {
    qv::ScriptedRandom random;
    // Draws close to the upper end of each slot: cutting off the fraction gives i, while rounding
    // would give the next character and run past the end at 61.
    for (int i = 0; i < 62; ++i) random.push((i + 0.999) / 62);
    const QString all = generateString(62, random);
    EXPECT_EQ(all, QString::fromLatin1(kLettersAndDigits));
    for (int i = 0; i < 10; ++i) random.push(i / 10.0);
    EXPECT_EQ(generateNumber(10, random), "0123456789");
    // Unclamped, 1.0 would be index 62, one past the end, and -0.5 would be negative. They are
    // held to the last and first character, "9" and "a".
    random.push(1.0);  // a source out of range still stays inside the alphabet
    random.push(-0.5);
    EXPECT_EQ(generateString(2, random), "9a");
    EXPECT_EQ(generateString(0, random), "");
}

TEST(UploadBody, BytesAsTheServiceReadsThem) {
    const QByteArray boundary = "abcdefghijklmnopqrstuvwxyabcdefg";
    const QString name = "1767225600123" + QString(40, 'K') + ".jpg";
    // The picture holds a line break and bytes above 127, so a body built as text or split at line
    // breaks would damage it.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 jpeg \r\n bytes \xFF\xD9", 20);
    const QByteArray body = uploadBody(boundary, name, jpeg);
    // The 482 bytes are four boundaries of 32 (128), the 57-character name twice (114) and 240
    // bytes of fixed text.
    EXPECT_EQ(body.size(), 482 + jpeg.size());
    EXPECT_TRUE(body.startsWith("--" + boundary + "\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\n" +
                                name.toLatin1() + "\r\n--" + boundary + "\r\n"));
    EXPECT_TRUE(body.endsWith("\r\n\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"Upload\"\r\n\r\nSubmit Query\r\n--" +
                              boundary + "--"));
    EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"Filedata\"; filename=\"" + name.toLatin1() +
                              "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + jpeg + "\r\n\r\n"));
    const auto parts = dev::parseMultipart(body, boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].name, "Filename");
    EXPECT_EQ((*parts)[0].content, name.toLatin1());
    EXPECT_EQ((*parts)[1].name, "Filedata");
    EXPECT_EQ((*parts)[1].fileName, name);
    EXPECT_EQ((*parts)[1].contentType, "application/octet-stream");
    EXPECT_EQ((*parts)[1].content, jpeg + "\r\n") << "the file part is the picture plus one CRLF";
    EXPECT_EQ((*parts)[2].content, "Submit Query");
}

// The boundary is kept for the whole process, so the test resets it at the start to get a fresh
// one and at the end to leave none to later tests.
TEST(UploadBody, OneBoundaryPerAppRunWithoutZ) {
    UploadBoundary::reset();
    qv::ScriptedRandom random;
    random.push(0.9999);
    const QByteArray first = UploadBoundary::current(random);
    EXPECT_EQ(first.size(), kBoundaryLength);
    // A draw just under 1 picks the last letter of the boundary alphabet, which is "y" because "z"
    // is left out.
    EXPECT_EQ(first[0], 'y');
    // The second call returns the stored value and does not draw again.
    EXPECT_EQ(UploadBoundary::current(random), first);
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(makeBoundary(random).contains('z'));
    UploadBoundary::reset();
}

}  // namespace
