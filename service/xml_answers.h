#pragma once
// Reading the game service's XML answers: the month's top list and a player's game history.
//
// An answer counts only once its whole body has been read. Broken markup gives no answer
// (std::nullopt: the screen does nothing, as if no answer had come), also when good rows came
// before it and also when the body stops inside a tag, comment or processing instruction; an
// empty body, plain text, or complete markup without a single element (a lone declaration)
// gives zero rows. Texts are kept as they came: no trimming, no conversion
// (service/service_answer.h has the text-to-number rule). Only what the answer uses is kept, so
// reading needs memory in proportion to the body however deeply its elements nest.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace quorvel {

// One "p" child of the root; a missing attribute is the empty text.
struct TopListRow {
    QString playerId;    // p_id
    QString playerName;  // p_n
    QString rank;        // r
    QString score;       // sc
    QString trophies;    // t
    QString stars;       // st
    QString games;       // g
};

// One "entry" child of the root; a missing element is the empty text.
struct GameRecord {
    QString dateCreated;  // date_created: "YYYY-MM-DD" and whatever follows
    QString score;
    QString trophies;  // "1" for a won game
    QString stars;
    QString picture;  // map_picture: the picture key, without ".jpg"
};

// The root's "p" children in document order; other children are skipped, the root's name is
// not looked at.
std::optional<std::vector<TopListRow>> readTopList(const QByteArray& body);
// The root's "entry" children in document order (newest game first, as the service sends them).
std::optional<std::vector<GameRecord>> readGameHistory(const QByteArray& body);

}  // namespace quorvel
