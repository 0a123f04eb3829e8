// XML answers of the game service.
//
// The body is read token by token and only what the answer uses is kept: the attributes of the
// root's "p" children, or the texts of the five fields of each "entry" child. Nothing else holds
// text, so reading an answer needs memory in proportion to its size however deeply the service
// nests its elements.
#include "service/xml_answers.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <array>

namespace quorvel {

namespace {

constexpr int kMaxDepth = 64;
constexpr qsizetype kSlice = 64 * 1024;

enum class Shape { Elements, NoElement, Broken };

// Walks the whole body; depth 1 is the root. Rows taken before broken markup shows up are
// dropped by the caller: the answer counts only once it has been read to its end.
template <class OnStart, class OnText, class OnEnd>
Shape walk(const QByteArray& body, OnStart&& onStart, OnText&& onText, OnEnd&& onEnd) {
    // Fed in slices, so the parser's own buffers stay small: a long text comes in pieces.
    QXmlStreamReader xml;
    qsizetype fed = 0;
    const auto feed = [&] {
        if (fed >= body.size()) return false;
        const qsizetype n = std::min<qsizetype>(kSlice, body.size() - fed);
        xml.addData(body.mid(fed, n));
        fed += n;
        return true;
    };
    feed();
    int depth = 0;
    bool sawElement = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed()) continue;
        if (xml.atEnd() || xml.hasError()) break;
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth) return Shape::Broken;
            sawElement = true;
            onStart(depth, xml);
            break;
        case QXmlStreamReader::EndElement:
            onEnd(depth);
            --depth;
            break;
        case QXmlStreamReader::Characters: onText(xml.text()); break;
        default: break;
        }
    }
    if (!xml.hasError()) return sawElement ? Shape::Elements : Shape::NoElement;
    if (sawElement || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) return Shape::Broken;
    // The body ended before any element. That is a document without elements (a declaration,
    // comments) only if its markup is complete: with an element after it, it must read cleanly.
    // A body that stops inside a processing instruction, a comment or a tag swallows or breaks
    // the element that follows.
    QXmlStreamReader probe(body + "<end/>");
    while (!probe.atEnd()) probe.readNext();
    return probe.hasError() ? Shape::Broken : Shape::NoElement;
}

// Plain text without any markup holds no element: zero rows rather than a broken answer.
bool plainText(const QByteArray& body) { return !body.contains('<'); }

}  // namespace

std::optional<std::vector<TopListRow>> readTopList(const QByteArray& body) {
    std::vector<TopListRow> rows;
    if (plainText(body)) return rows;
    const auto attribute = [](const QXmlStreamAttributes& a, const char* name) {
        return a.value(QLatin1String(name)).toString();
    };
    const Shape shape = walk(
        body,
        [&](int depth, const QXmlStreamReader& xml) {
            if (depth != 2 || xml.name() != QLatin1String("p")) return;
            const QXmlStreamAttributes a = xml.attributes();
            rows.push_back({attribute(a, "p_id"), attribute(a, "p_n"), attribute(a, "r"), attribute(a, "sc"),
                            attribute(a, "t"), attribute(a, "st"), attribute(a, "g")});
        },
        [](QStringView) {}, [](int) {});
    if (shape == Shape::Broken) return std::nullopt;
    return rows;
}

std::optional<std::vector<GameRecord>> readGameHistory(const QByteArray& body) {
    std::vector<GameRecord> games;
    if (plainText(body)) return games;
    static const std::array<QLatin1String, 5> kFields = {QLatin1String("date_created"), QLatin1String("score"),
                                                         QLatin1String("trophies"), QLatin1String("stars"),
                                                         QLatin1String("map_picture")};
    bool inEntry = false;
    std::array<bool, 5> seen{};  // the first of two same-named fields counts
    QString* capture = nullptr;  // the field whose text is being read, descendants' text included
    const auto fieldOf = [&games](size_t i) -> QString& {
        GameRecord& g = games.back();
        QString* fields[] = {&g.dateCreated, &g.score, &g.trophies, &g.stars, &g.picture};
        return *fields[i];
    };
    const Shape shape = walk(
        body,
        [&](int depth, const QXmlStreamReader& xml) {
            if (depth == 2) {
                inEntry = xml.name() == QLatin1String("entry");
                if (inEntry) {
                    games.emplace_back();
                    seen.fill(false);
                }
            } else if (depth == 3 && inEntry) {
                for (size_t i = 0; i < kFields.size(); ++i) {
                    if (xml.name() != kFields[i] || seen[i]) continue;
                    seen[i] = true;
                    capture = &fieldOf(i);
                }
            }
        },
        [&](QStringView text) {
            if (capture) capture->append(text);
        },
        [&](int depth) {
            if (depth == 3) capture = nullptr;
            if (depth == 2) inEntry = false;
        });
    if (shape == Shape::Broken) return std::nullopt;
    return games;
}

}  // namespace quorvel
