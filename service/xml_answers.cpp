// XML answers of the game service.
#include "service/xml_answers.h"

#include <QXmlStreamReader>
#include <functional>

namespace quorvel {

namespace {

// A tiny tree of what the answers need: elements with attributes, texts and children.
struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;  // all character data inside, children's included
    std::vector<Node> children;
};

constexpr int kMaxDepth = 64;

// Parses the whole body first. nullopt: broken markup. An empty optional root: no element at all.
std::optional<std::optional<Node>> parseDocument(const QByteArray& body) {
    // Plain text without any markup holds no element: zero rows rather than a broken answer.
    if (!body.contains('<')) return std::optional<Node>{};
    QXmlStreamReader xml(body);
    std::optional<Node> root;
    std::vector<Node*> open;
    bool sawElement = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            sawElement = true;
            if (int(open.size()) >= kMaxDepth) return std::nullopt;
            Node n;
            n.name = xml.name().toString();
            n.attributes = xml.attributes();
            if (open.empty()) {
                root = std::move(n);
                open.push_back(&*root);
            } else {
                open.back()->children.push_back(std::move(n));
                open.push_back(&open.back()->children.back());
            }
        } else if (xml.isEndElement()) {
            if (!open.empty()) open.pop_back();
        } else if (xml.isCharacters()) {
            for (Node* n : open) n->text += xml.text();
        }
    }
    if (xml.hasError()) {
        // Only an XML declaration, comments or blanks: the document simply holds no element.
        if (!sawElement && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) return std::optional<Node>{};
        return std::nullopt;
    }
    return root;
}

QString attribute(const Node& n, const char* name) { return n.attributes.value(QLatin1String(name)).toString(); }

QString childText(const Node& n, const char* name) {
    for (const Node& c : n.children)
        if (c.name == QLatin1String(name)) return c.text;
    return {};
}

}  // namespace

std::optional<std::vector<TopListRow>> readTopList(const QByteArray& body) {
    const auto doc = parseDocument(body);
    if (!doc) return std::nullopt;
    std::vector<TopListRow> rows;
    if (!*doc) return rows;
    for (const Node& p : (*doc)->children) {
        if (p.name != QLatin1String("p")) continue;
        rows.push_back({attribute(p, "p_id"), attribute(p, "p_n"), attribute(p, "r"), attribute(p, "sc"),
                        attribute(p, "t"), attribute(p, "st"), attribute(p, "g")});
    }
    return rows;
}

std::optional<std::vector<GameRecord>> readGameHistory(const QByteArray& body) {
    const auto doc = parseDocument(body);
    if (!doc) return std::nullopt;
    std::vector<GameRecord> games;
    if (!*doc) return games;
    for (const Node& e : (*doc)->children) {
        if (e.name != QLatin1String("entry")) continue;
        games.push_back({childText(e, "date_created"), childText(e, "score"), childText(e, "trophies"),
                         childText(e, "stars"), childText(e, "map_picture")});
    }
    return games;
}

}  // namespace quorvel
