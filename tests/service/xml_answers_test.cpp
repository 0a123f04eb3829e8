// Reading the top list and the game history.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "service/xml_answers.h"

using namespace quorvel;

namespace {

TEST(XmlAnswers, TopListRowsInDocumentOrderWithRawTexts) {
    // The root's name does not matter. Of the four elements inside it that carry a p_id, the q is
    // skipped for its name and the last p because it sits one level too deep inside x.
    const auto rows = readTopList(
        "<?xml version=\"1.0\"?>\n<anything month=\"x\">\n  <p p_id=\"42\" p_n=\"Ann &amp; Co\" r=\"1\" sc=\"0120\" "
        "t=\"5\" "
        "st=\"2.5\" g=\"7\"/>\n  <q p_id=\"0\"/>\n  <p p_id=\"1234567\" p_n=\" B \" r=\"2\"/>\n <x><p "
        "p_id=\"9\"/></x></anything>");
    // The answer is an optional and the next lines dereference it, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u) << "only the root's p children";
    const TopListRow& a = (*rows)[0];
    EXPECT_EQ(a.playerId, "42");
    EXPECT_EQ(a.playerName, "Ann & Co");
    EXPECT_EQ(a.rank, "1");
    EXPECT_EQ(a.score, "0120") << "kept as received";
    EXPECT_EQ(a.trophies, "5");
    EXPECT_EQ(a.stars, "2.5");
    EXPECT_EQ(a.games, "7");
    const TopListRow& b = (*rows)[1];
    EXPECT_EQ(b.playerId, "1234567");
    // The blanks around the name belong to it and are not trimmed.
    EXPECT_EQ(b.playerName, " B ");
    EXPECT_EQ(b.trophies, "") << "a missing attribute is the empty text";
}

TEST(XmlAnswers, LongListIsReadWholeWithEveryNameIntact) {
    // Long enough that tags and multi-byte characters fall across the reader's slices.
    QByteArray body = "<ranking>";
    // The growing number changes the length of the rows, so slice borders fall at different places
    // within them, including inside the two-byte and three-byte characters of the name.
    for (int i = 1; i <= 4000; ++i)
        body += "<p p_id=\"" + QByteArray::number(i) + "\" p_n=\"Zo\xC3\xAB\xE2\x82\xAC" + QByteArray::number(i) +
                "\" r=\"" + QByteArray::number(i) + "\"/>\n";
    body += "</ranking>";
    const auto rows = readTopList(body);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4000u);
    // ASSERT stops at the first wrong row instead of reporting thousands that follow from it.
    for (int i = 1; i <= 4000; ++i) {
        const TopListRow& r = (*rows)[size_t(i - 1)];
        ASSERT_EQ(r.playerId, QString::number(i));
        ASSERT_EQ(r.playerName, QString::fromUtf8("Zo\xC3\xAB\xE2\x82\xAC") + QString::number(i));
        ASSERT_EQ(r.rank, QString::number(i));
    }
    // Only the last '>' is missing and all 4000 rows are complete, yet the whole answer is
    // refused.
    EXPECT_FALSE(readTopList(body.chopped(1)).has_value()) << "cut off at its very end";
}

TEST(XmlAnswers, EmptyOrElementFreeBodiesGiveZeroRowsAndBrokenOnesNoAnswer) {
    struct Case {
        // An answer of true means a list with zero rows, and false means no list at all. A caller
        // can therefore tell "nothing there" from "could not be read".
        QByteArray body;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"<ranking/>", true},
        {"<ranking>\n</ranking>", true},
        {"<ranking><entry/></ranking>", true},
        {"", true},
        {"  \n", true},
        {"<?xml version=\"1.0\"?>", true},
        {"<!-- nothing -->", true},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE ranking>\n<!-- later -->\n", true},
        {"no rows today", true},
        {"Fatal error: 100% &%%& broken", true},
        // Markup that never closes is broken, not empty: a PHP error page, a cut-off comment,
        // declaration, processing instruction or tag.
        {"<?php Fatal error: 100% &%%& broken <unclosed", false},
        {"<!-- nothing", false},
        {"<?xml version=\"1.0\"?><!-- cut", false},
        {"<?xml version=\"1.0\"", false},
        {"<?pi no end", false},
        {"<ranking", false},
        {"<ranking p_id=\"1", false},
        {"<!DOCTYPE ranking", false},
        {"<ranking><p p_id=\"1\"></ranking>", false},
        {"<ranking><p p_id=\"1\"/>", false},
        {"<a/><b/>", false},
        {"<html><body>Service busy</body>", false},
        {"<ranking><p p_id=\"1\"/></ranking>trailing", false},
        {"\x01<r/>", false},
    };
    for (const auto& c : cases) {
        const auto rows = readTopList(c.body);
        EXPECT_EQ(rows.has_value(), c.answer) << c.body.constData();
        if (rows) {
            EXPECT_TRUE(rows->empty()) << c.body.constData();
        }
        // Both readers must sort every body the same way, so a change to what counts as broken in
        // one has to be made in the other too.
        EXPECT_EQ(readGameHistory(c.body).has_value(), c.answer) << c.body.constData();
    }
}

TEST(XmlAnswers, MalformedListIsIgnoredEvenAfterGoodRows) {
    // Parsed whole before use: good rows before broken markup do not count.
    EXPECT_FALSE(readTopList("<r><p p_id=\"1\"/><p p_id=\"2\"/><p</r>").has_value());
}

TEST(XmlAnswers, GameHistoryEntriesWithTheirFiveTexts) {
    // Other elements beside the entries are passed over, and a field missing from an entry stays
    // the empty text, as the second entry shows.
    const auto games = readGameHistory(
        "<games>\n <entry>\n  <date_created>2026-01-05 18:22:01</date_created>\n  <score>1130</score>\n"
        "  <trophies>1</trophies><stars>3</stars><map_picture>1767225600123abc</map_picture>\n </entry>\n"
        " <other/>\n <entry><score> 80 </score><map_picture><![CDATA[key<1>]]></map_picture></entry>\n</games>");
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[0].dateCreated, "2026-01-05 18:22:01");
    EXPECT_EQ((*games)[0].score, "1130");
    EXPECT_EQ((*games)[0].trophies, "1");
    EXPECT_EQ((*games)[0].stars, "3");
    EXPECT_EQ((*games)[0].picture, "1767225600123abc");
    EXPECT_EQ((*games)[1].score, " 80 ");
    EXPECT_EQ((*games)[1].dateCreated, "");
    // CDATA hands over its angle brackets as plain text, so they do not open an element.
    EXPECT_EQ((*games)[1].picture, "key<1>");
}

TEST(XmlAnswers, OnlyTheFirstOfTwoSameNamedFieldsCounts) {
    // The empty first score still counts as seen. A reader that only checked whether its score was
    // still empty would take the 9. The second entry has no stars and must not inherit the 2.5 of
    // the first.
    const auto games = readGameHistory(
        "<g><entry><score></score><score>9</score><stars>2<b>.5</b></stars></entry><entry><score>3</score></entry></"
        "g>");
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[0].score, "") << "the first score, empty as it is";
    EXPECT_EQ((*games)[0].stars, "2.5") << "a field's text includes its children's";
    EXPECT_EQ((*games)[1].score, "3");
    EXPECT_EQ((*games)[1].stars, "");
}

// How far the resident memory of this process rises above where it stands while fn runs.
std::optional<qint64> peakMemoryGrowth(const std::function<void()>& fn) {
    // Picks the number out of a line such as "VmRSS: 1234 kB", and gives -1 if the file or the key
    // is not there.
    const auto statusKb = [](const char* key) -> qint64 {
        QFile f("/proc/self/status");
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
        return -1;
    };
    QFile reset("/proc/self/clear_refs");  // "5" resets the peak to the present size
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return std::nullopt;
    // The write is buffered and reaches the kernel at the latest on this close, so the close has
    // to come before the first measurement.
    reset.close();
    const qint64 before = statusKb("VmRSS:");
    fn();
    // VmHWM is the highest resident size since the reset, so memory that fn has already freed
    // again still counts.
    const qint64 peak = statusKb("VmHWM:");
    if (before < 0 || peak < 0) return std::nullopt;
    // The kernel reports kB; the caller compares bytes.
    return (peak - before) * 1024;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kAllowedGrowth = 24;  // freed blocks stay in the sanitizer's quarantine
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kAllowedGrowth = 24;
#else
// The factor is a multiple of the body's size. For the body of about 4 MB it allows some 32 MB:
// room for a few UTF-16 copies of the text at 8 MB each, but far from the 480 MB that 60 of them
// would take.
constexpr int kAllowedGrowth = 8;
#endif
#else
constexpr int kAllowedGrowth = 8;
#endif

TEST(XmlAnswers, MemoryStaysInProportionToTheBodyHoweverDeepItNests) {
    // Some 60 nested elements around 4 MB of text: keeping the text for every open element
    // would take 60 copies of it.
    constexpr int kNested = 60;
    const QByteArray filler(4 << 20, 'a');
    QByteArray open, close;
    for (int i = 0; i < kNested; ++i) {
        open += "<x>";
        close.prepend("</x>");
    }
    // The only row stands before the nested part, so exactly one row must come back however much
    // text follows it.
    const QByteArray topList = "<ranking><p p_id=\"7\"/>" + open + filler + close + "</ranking>";
    // The nested text lies inside the score and belongs to it, so this reader has to keep it,
    // while the top list can drop its own.
    const QByteArray history = "<games><entry><score>12" + open + filler + close + "</score></entry></games>";
    struct Case {
        const char* what;
        const QByteArray& body;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"top list", topList, [&] { return readTopList(topList).value_or(std::vector<TopListRow>{}).size() == 1; }},
        {"game history", history,
         [&] {
             const auto g = readGameHistory(history);
             // The 2 stands for the leading "12". The filler is ASCII, so each byte becomes one
             // character.
             return g && g->size() == 1 && (*g)[0].score.size() == filler.size() + 2;
         }},
    };
    for (const Case& c : cases) {
        bool read = false;
        // The result of the read is built and released inside the measured call, so its memory is
        // part of the peak.
        const auto growth = peakMemoryGrowth([&] { read = c.read(); });
        // A peak that cannot be measured fails the test, because the growth is dereferenced below
        // and a missing figure must not pass for a small one.
        ASSERT_TRUE(growth.has_value()) << "the process's peak memory cannot be read here";
        EXPECT_TRUE(read) << c.what;
        // UTF-16 text is twice the bytes, and the parser holds a text while it reads it.
        EXPECT_LT(*growth, kAllowedGrowth * c.body.size())
            << c.what << ": " << *growth / (1 << 20) << " MB for a " << c.body.size() / (1 << 20) << " MB body";
    }
}

TEST(XmlAnswers, DeepNestingIsRefusedNotFollowed) {
    QByteArray deep;
    // No tag is closed either, so there is no list to return in any case. The reader must also
    // come back from 5000 levels without exhausting the stack.
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(readTopList(deep).has_value());
}

}  // namespace
