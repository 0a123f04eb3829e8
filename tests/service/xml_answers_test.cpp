// Reading the top list and the game history.
#include <gtest/gtest.h>

#include "service/xml_answers.h"

using namespace quorvel;

namespace {

TEST(XmlAnswers, TopListRowsInDocumentOrderWithRawTexts) {
    const auto rows = readTopList(
        "<?xml version=\"1.0\"?>\n<anything month=\"x\">\n  <p p_id=\"42\" p_n=\"Ann &amp; Co\" r=\"1\" sc=\"0120\" t=\"5\" "
        "st=\"2.5\" g=\"7\"/>\n  <q p_id=\"0\"/>\n  <p p_id=\"1234567\" p_n=\" B \" r=\"2\"/>\n <x><p p_id=\"9\"/></x></anything>");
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
    EXPECT_EQ(b.playerName, " B ");
    EXPECT_EQ(b.trophies, "") << "a missing attribute is the empty text";
}

TEST(XmlAnswers, EmptyOrElementFreeBodiesGiveZeroRowsAndBrokenOnesNoAnswer) {
    struct Case {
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
        {"no rows today", true},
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
        EXPECT_EQ(readGameHistory(c.body).has_value(), c.answer) << c.body.constData();
    }
}

TEST(XmlAnswers, MalformedListIsIgnoredEvenAfterGoodRows) {
    // Parsed whole before use: good rows before broken markup do not count.
    EXPECT_FALSE(readTopList("<r><p p_id=\"1\"/><p p_id=\"2\"/><p</r>").has_value());
}

TEST(XmlAnswers, GameHistoryEntriesWithTheirFiveTexts) {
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
    EXPECT_EQ((*games)[1].picture, "key<1>");
}

TEST(XmlAnswers, DeepNestingIsRefusedNotFollowed) {
    QByteArray deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(readTopList(deep).has_value());
}

}  // namespace
