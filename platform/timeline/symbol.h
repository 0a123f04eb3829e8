#pragma once
// Authored symbols as loaded from assets/symbols/*.json: frames, labels, authored stops and the
// children that the timeline places, with their keyframed properties.

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/display/graphic.h"
#include "platform/display/text_field.h"

namespace qv {

struct Keyframe {
    int frame = 1;
    std::optional<double> x, y, scaleX, scaleY, rotation, rotationY, alpha;
    std::optional<bool> visible;  // steps at the key, not interpolated
};

struct ChildSpec {
    enum class Kind { Symbol, Svg, Text, Shape, Empty };
    Kind kind = Kind::Empty;
    QString name;
    QString symbol;   // Kind::Symbol
    QString svg;      // Kind::Svg: file under assets/art/
    QSizeF svgSize;   // drawn size; empty: the file's own size
    ShapeSpec shape;  // Kind::Shape
    // Kind::Text
    QSizeF textBox;
    TextFormat textFormat;
    QString textValue;
    bool textHtml = false, textInput = false, textPassword = false, textEmail = false;
    QString textRestrict;
    int textMaxChars = 0;
    // placement
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, rotationY = 0, alpha = 1;
    bool visible = true, blocker = false, mouseEnabled = true;
    std::optional<unsigned> tint;
    int from = 1, to = 0;  // frames on which the child exists (to 0: the last frame)
    std::vector<Keyframe> keys;
    QString maskOf;  // this child masks the named sibling
};

struct Symbol {
    QString name;
    QString file;
    int frames = 1;
    std::map<QString, int> labels;
    std::set<int> stops;
    bool blocker = false;
    std::vector<ChildSpec> children;
    int frameOfLabel(const QString& label) const {
        auto it = labels.find(label);
        return it == labels.end() ? -1 : it->second;
    }
};

}  // namespace qv
