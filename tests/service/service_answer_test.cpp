// Reading URL-encoded answers and the text-to-number rule.
#include <gtest/gtest.h>

#include <cmath>

#include "service/service_answer.h"

using namespace quorvel;

namespace {

// Decoding turns "%0A", "%20" and "+" into the characters they stand for and reads the bytes as
// UTF-8, so "%C3%A4" is one letter. Nothing is trimmed afterwards, which is why the line feed
// keeps the first value from being a code.
TEST(ServiceAnswer, DecodesPairsWithoutTrimming) {
    const auto a =
        ServiceAnswer::decode("resultAuthentication=verified%0A&resultName=Ann%20Lee&resultMonth=M%C3%A4rz+2026");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->codeIs("resultAuthentication", "verified")) << "\"verified\\n\" is no code";
    EXPECT_EQ(a->text("resultAuthentication"), QString("verified\n"));
    EXPECT_EQ(a->text("resultName"), QString("Ann Lee"));
    EXPECT_EQ(a->text("resultMonth"), QString::fromUtf8("März 2026"));
    EXPECT_FALSE(a->has("resultScore"));
    // The fallback is for a name that is absent; text and has tell absence apart as well.
    EXPECT_EQ(a->textOr("resultScore", "-"), "-");
}

TEST(ServiceAnswer, CodesCompareWholeAndWithCase) {
    struct Case {
        QByteArray body;
        bool verified;
    };
    // Beside letter case, blanks and line feeds at either end, the rows cover a repeated name,
    // where a later "error" does not undo the first value, and the right value under another name.
    const std::vector<Case> cases = {
        {"resultAuthentication=verified", true},
        {"resultAuthentication=Verified", false},
        {"resultAuthentication=verified%20", false},
        {"resultAuthentication= verified", false},
        {"resultAuthentication=verified\n", false},
        {"resultAuthentication=verified&resultAuthentication=error", true},  // the first counts
        {"resultName=verified", false},
    };
    for (const auto& c : cases) {
        const auto a = ServiceAnswer::decode(c.body);
        ASSERT_TRUE(a) << c.body.constData();
        EXPECT_EQ(a->codeIs("resultAuthentication", "verified"), c.verified) << c.body.constData();
    }
}

TEST(ServiceAnswer, PresenceCountsTheEmptyValue) {
    const auto with = ServiceAnswer::decode("resultPlayerID=&resultRank=3");
    ASSERT_TRUE(with);
    EXPECT_TRUE(with->has("resultPlayerID")) << "an empty id is still an answer to use";
    // An empty text counts as the number 0, so number alone cannot tell an empty id from a zero;
    // has is what decides whether the field was sent.
    EXPECT_EQ(with->number("resultPlayerID"), 0.0);
    // Holds the other standing fields and leaves out just the id, so has must look at the name and
    // not at how full the answer is.
    const auto without = ServiceAnswer::decode(
        "resultTotalRanks=9&resultRank=3&resultScore=120&resultTrophies=1&resultStars=2.5&resultGames=4");
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->has("resultPlayerID")) << "an own standing without the id is not used";
}

// A piece without "=" or without a name spoils the whole body, even after a good pair. In the last
// row the piece behind "&" is a bare line feed, which has no "=". Bodies with nothing but "&" hold
// no pair and give no answer either.
TEST(ServiceAnswer, BodiesThatAreNoListOfPairsGiveNoAnswer) {
    for (const QByteArray& body :
         {QByteArray(), QByteArray("&"), QByteArray("&&"), QByteArray("<html><body>Error</body></html>"),
          QByteArray("verified"), QByteArray("=x"), QByteArray("resultAuthentication=verified&=x"),
          QByteArray("resultAuthentication=verified&<br>"), QByteArray("resultAuthentication=verified\n&\n")}) {
        EXPECT_FALSE(ServiceAnswer::decode(body).has_value()) << body.constData();
    }
    // The name is required, the value is not. The first "=" ends the name, so "a==b" is the name
    // "a" with the value "=b".
    EXPECT_TRUE(ServiceAnswer::decode("a=").has_value());
    EXPECT_TRUE(ServiceAnswer::decode("a==b").has_value());
    EXPECT_EQ(ServiceAnswer::decode("a==b")->text("a"), QString("=b"));
}

TEST(ServiceAnswer, ReadsAnswersAsServicesWriteThem) {
    // Stands in for each byte that is no valid UTF-8, so a Latin-1 answer loses a letter and not
    // the whole answer.
    const QString bad = QString(QChar::ReplacementCharacter);
    struct Case {
        QByteArray body;
        QString month;  // resultMonth as read
    };
    // Three kinds of looseness: empty pieces between "&" are skipped, an incomplete or invalid
    // escape stays as written, and a stray byte is replaced. In "%zz%41" the first escape is kept
    // as text and the second still decodes, which gives "%zzA".
    const std::vector<Case> cases = {
        {"&resultAuthentication=verified&resultMonth=May&", "May"},
        {"resultAuthentication=verified&&resultMonth=May", "May"},
        {"&&resultAuthentication=verified&&&resultMonth=May&&", "May"},
        {"resultAuthentication=verified&resultMonth=100%", "100%"},
        {"resultAuthentication=verified&resultMonth=100%25", "100%"},
        {"resultAuthentication=verified&resultMonth=%4", "%4"},
        {"resultAuthentication=verified&resultMonth=%zz%41", "%zzA"},
        {"resultAuthentication=verified&resultMonth=50%+off", "50% off"},
        {"resultAuthentication=verified&resultMonth=M\xE4rz", "M" + bad + "rz"},
        {"resultAuthentication=verified&resultMonth=M%E4rz", "M" + bad + "rz"},
        {"resultAuthentication=verified&resultMonth=%FF%FE", bad + bad},
        {"resultAuthentication=verified&resultMonth=M%C3%A4rz", QString::fromUtf8("M\xC3\xA4rz")},
    };
    for (const auto& c : cases) {
        const auto a = ServiceAnswer::decode(c.body);
        ASSERT_TRUE(a) << c.body.constData();
        EXPECT_TRUE(a->codeIs("resultAuthentication", "verified")) << c.body.constData();
        EXPECT_EQ(a->text("resultMonth"), c.month) << c.body.constData();
        // Two pairs in each row, so skipped empty pieces do not count as pairs.
        EXPECT_EQ(a->pairs().size(), 2u) << c.body.constData();
    }
    // A lone "%" or a stray byte in a name is kept too.
    const auto odd = ServiceAnswer::decode("resultData=completed&100%=\xFF");
    // The name "100%" must be found as written, and its one stray byte reads as one replacement
    // character.
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->codeIs("resultData", "completed"));
    EXPECT_EQ(odd->text("100%"), bad);
}

TEST(ServiceAnswer, TextToNumber) {
    struct Case {
        std::optional<QString> text;
        double value;  // NaN: not a number
    };
    const double nan = std::nan("");
    // Missing and empty differ: no text is not a number, an empty text is 0. Blanks around a
    // number are ignored, unlike with codes. The whole text must be a decimal number, so "12x",
    // "0x1A", "1,5", "NaN" and "inf" are refused, while "1e3" is 1000.
    const std::vector<Case> cases = {
        {QString(""), 0},      {std::nullopt, nan},    {QString("x"), nan},   {QString("12"), 12},
        {QString("2.5"), 2.5}, {QString("-3"), -3},    {QString(".5"), 0.5},  {QString("1e3"), 1000},
        {QString("12x"), nan}, {QString("0x1A"), nan}, {QString("1,5"), nan}, {QString(" 7\n"), 7},
        {QString("NaN"), nan}, {QString("inf"), nan},  {QString("."), nan},   {QString("1234567"), 1234567},
    };
    for (const auto& c : cases) {
        const double got = textToNumber(c.text);
        const QString label = c.text ? "\"" + *c.text + "\"" : QString("missing");
        // NaN is unequal even to itself, so EXPECT_EQ would fail on a right result and the check
        // has to go through isnan.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << label.toStdString();
        } else {
            EXPECT_EQ(got, c.value) << label.toStdString();
        }
    }
    // The same rule applied through an answer: the empty score is 0, the text "x" is not a number,
    // and neither is resultGames, which the body does not contain.
    const auto a = ServiceAnswer::decode("resultScore=&resultStars=x");
    EXPECT_EQ(a->number("resultScore"), 0.0);
    EXPECT_TRUE(std::isnan(a->number("resultStars")));
    EXPECT_TRUE(std::isnan(a->number("resultGames")));
}

}  // namespace
