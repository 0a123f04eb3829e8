// Library loading and validation.
#include "platform/timeline/library.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSvgRenderer>

#include "platform/app/trace.h"
#include "platform/display/graphic.h"
#include "platform/timeline/movie_clip.h"

namespace qv {

namespace {

// Turns an asset folder of JSON symbols, SVG art and WAV sounds into lookup tables, and later
// builds display objects from them. Parsing rarely stops at a fault: the helpers append a message
// to a shared list through Ctx, put in a fallback and go on, so one load reports many faults at
// once. loadDirectory parses the symbol files before it checks references, since a symbol may name
// one that is read after it. Art goes through one renderer cache, filled by the load-time checks
// and used again when graphics are made.
struct Ctx {
    const QString& file;
    QStringList& errors;
    void fault(const QString& field, const QString& msg) const { errors << file + ": " + field + ": " + msg; }
};

// Absent and null both mean "not given" and raise no fault; the caller then keeps its own default.
// The string test is needed beside isValid because toString gives an empty string for other JSON
// types.
std::optional<QColor> colour(const QJsonValue& v, const Ctx& c, const QString& field) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    QColor col(v.toString());
    if (!v.isString() || !col.isValid()) {
        c.fault(field, "not a colour (use \"#rrggbb\" or \"#aarrggbb\")");
        return std::nullopt;
    }
    return col;
}

// Authored numbers stay within what a 480-pixel stage can use, so nothing later turns an absurd
// value (1e26) into pixels or an int.
constexpr double kMaxMagnitude = 1e5;
constexpr double kMaxArtSide = 8192;  // widths, heights and font sizes
// Compared with the absolute value, so mirrored scales down to -100 pass too.
constexpr double kMaxScale = 100;
constexpr int kMaxFrames = 10000;

// The number under key (nothing when it is absent); a fault when it is no number or out of range.
std::optional<double> optNum(const QJsonObject& o, const char* key, const Ctx& c, const QString& field,
                             double limit = kMaxMagnitude) {
    const QJsonValue v = o.value(key);
    // Only an absent key is silent. An explicit null falls through to the next test and is
    // reported as not a number, unlike in colour().
    if (v.isUndefined()) return std::nullopt;
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        c.fault(field + "." + key, "not a number");
        return std::nullopt;
    }
    if (std::abs(v.toDouble()) > limit) {
        c.fault(field + "." + key, "out of range (at most " + QString::number(limit) + ")");
        return std::nullopt;
    }
    return v.toDouble();
}

// A faulty value gives the fallback just as an absent one does, so callers can go on computing
// with a finite number.
double num(const QJsonObject& o, const char* key, double fallback, const Ctx& c, const QString& field,
           double limit = kMaxMagnitude) {
    return optNum(o, key, c, field, limit).value_or(fallback);
}

// The limit is on magnitude, so a negative side gets through here; the callers settle what zero
// and negative sizes mean.
double side(const QJsonObject& o, const char* key, const Ctx& c, const QString& field) {
    return num(o, key, 0, c, field, kMaxArtSide);
}

void parseShape(const QJsonObject& s, ShapeSpec::Kind kind, ChildSpec& spec, const Ctx& c, const QString& field) {
    spec.kind = ChildSpec::Kind::Shape;
    spec.shape.kind = kind;
    if (kind == ShapeSpec::Kind::Polygon) {
        const QJsonArray pts = s.value("points").toArray();
        if (pts.size() < 6 || pts.size() % 2) c.fault(field + ".points", "needs at least three x, y pairs");
        // Stepping while i + 1 is in range drops an unpaired last number: 7 numbers give 3 points,
        // from indices 0 to 5, besides the fault already noted.
        for (int i = 0; i + 1 < pts.size(); i += 2) {
            const double x = pts[i].toDouble(), y = pts[i + 1].toDouble();
            if (!pts[i].isDouble() || !pts[i + 1].isDouble() || std::abs(x) > kMaxMagnitude ||
                std::abs(y) > kMaxMagnitude) {
                c.fault(field + ".points", "not a number in range");
                break;
            }
            spec.shape.points << QPointF(x, y);
        }
    } else {
        // An out-of-range side comes back as 0, so a w of 9000 is reported twice: over the 8192
        // limit here, then as not positive below.
        spec.shape.rect =
            QRectF(num(s, "x", 0, c, field), num(s, "y", 0, c, field), side(s, "w", c, field), side(s, "h", c, field));
        if (spec.shape.rect.width() <= 0 || spec.shape.rect.height() <= 0) c.fault(field, "w and h must be positive");
        spec.shape.radius = num(s, "radius", 0, c, field);
    }
    if (auto f = colour(s.value("fill"), c, field + ".fill")) spec.shape.fill = *f;
    if (auto f = colour(s.value("stroke"), c, field + ".stroke")) spec.shape.stroke = *f;
    // The default width depends on the stroke colour, so the colour has to be read first: 1 when
    // the stroke has some alpha, 0 when it is fully transparent.
    spec.shape.strokeWidth = num(s, "strokeWidth", spec.shape.stroke.alpha() ? 1 : 0, c, field);
}

void parseText(const QJsonObject& t, ChildSpec& spec, const Ctx& c, const QString& field) {
    spec.kind = ChildSpec::Kind::Text;
    spec.textBox = QSizeF(side(t, "w", c, field), side(t, "h", c, field));
    // isEmpty is true when either side is zero or negative, so a missing w or h is caught here
    // too.
    if (spec.textBox.isEmpty()) c.fault(field, "w and h must be positive");
    spec.textValue = t.value("value").toString();
    spec.textFormat.font = t.value("font").toString("DejaVu Sans");
    spec.textFormat.size = num(t, "size", 16, c, field, kMaxArtSide);
    if (auto col = colour(t.value("color"), c, field + ".color")) spec.textFormat.color = *col;
    spec.textFormat.bold = t.value("bold").toBool(false);
    const QString align = t.value("align").toString("left");
    if (align == "left") spec.textFormat.align = Qt::AlignLeft;
    else if (align == "center") spec.textFormat.align = Qt::AlignHCenter;
    else if (align == "right") spec.textFormat.align = Qt::AlignRight;
    else c.fault(field + ".align", "one of left, center, right");
    spec.textFormat.multiline = t.value("multiline").toBool(false);
    spec.textHtml = t.value("html").toBool(false);
    spec.textInput = t.value("input").toBool(false);
    spec.textPassword = t.value("password").toBool(false);
    spec.textEmail = t.value("email").toBool(false);
    spec.textRestrict = t.value("restrict").toString();
    spec.textMaxChars = t.value("maxChars").toInt(0);
}

}  // namespace

// Returns null only when the text is not a JSON object. With any other fault it still returns the
// symbol, filled as far as possible, so callers must look at errors and not just at the pointer.
std::shared_ptr<Symbol> Library::parseSymbol(const QByteArray& json, const QString& file, QStringList& errors) {
    Ctx c{file, errors};
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        c.fault("(file)", "not a JSON object: " + pe.errorString() + " at offset " + QString::number(pe.offset));
        return nullptr;
    }
    const QJsonObject o = doc.object();
    auto sym = std::make_shared<Symbol>();
    sym->file = file;
    sym->name = o.value("name").toString();
    if (sym->name.isEmpty()) c.fault("name", "missing");
    // Read before labels, stops and children because their frame numbers are all checked against
    // it. A missing count means one frame.
    sym->frames = o.value("frames").toInt(1);
    if (sym->frames < 1 || sym->frames > kMaxFrames) c.fault("frames", "must be 1 to " + QString::number(kMaxFrames));
    sym->blocker = o.value("blocker").toBool(false);
    const QJsonObject labels = o.value("labels").toObject();
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        // Frames count from 1, so the default 0 for a value that is not a whole number falls into
        // the range fault.
        const int f = it.value().toInt(0);
        if (f < 1 || f > sym->frames) c.fault("labels." + it.key(), "frame out of range");
        sym->labels[it.key()] = f;
    }
    for (const auto& v : o.value("stops").toArray()) {
        const int f = v.toInt(0);
        if (f < 1 || f > sym->frames) c.fault("stops", "frame " + QString::number(f) + " out of range");
        sym->stops.insert(f);
    }
    const QJsonArray kids = o.value("children").toArray();
    for (int i = 0; i < kids.size(); ++i) {
        const QJsonObject k = kids[i].toObject();
        ChildSpec spec;
        spec.name = k.value("name").toString();
        const QString field =
            "children[" + QString::number(i) + "]" + (spec.name.isEmpty() ? QString() : "(" + spec.name + ")");
        // The first matching key decides the kind: a child with both symbol and rect becomes a
        // symbol and its rect is not read.
        if (k.contains("symbol")) {
            spec.kind = ChildSpec::Kind::Symbol;
            spec.symbol = k.value("symbol").toString();
        } else if (k.contains("svg")) {
            spec.kind = ChildSpec::Kind::Svg;
            spec.svg = k.value("svg").toString();
            // No fault for a missing size: if either side is not positive, makeSvg draws the art
            // at its own size.
            spec.svgSize = QSizeF(side(k, "w", c, field), side(k, "h", c, field));
        } else if (k.contains("text")) {
            parseText(k.value("text").toObject(), spec, c, field + ".text");
        } else if (k.contains("rect")) {
            parseShape(k.value("rect").toObject(), ShapeSpec::Kind::Rect, spec, c, field + ".rect");
        } else if (k.contains("ellipse")) {
            parseShape(k.value("ellipse").toObject(), ShapeSpec::Kind::Ellipse, spec, c, field + ".ellipse");
        } else if (k.contains("polygon")) {
            parseShape(k.value("polygon").toObject(), ShapeSpec::Kind::Polygon, spec, c, field + ".polygon");
        } else if (k.contains("sprite")) {
            spec.kind = ChildSpec::Kind::Empty;
        } else {
            c.fault(field, "needs one of symbol, svg, text, rect, ellipse, polygon, sprite");
        }
        spec.x = num(k, "x", 0, c, field);
        spec.y = num(k, "y", 0, c, field);
        // The common scale serves as the fallback for each axis: scale 2 with scaleX 3 gives 3
        // across and 2 down.
        const double s = num(k, "scale", 1, c, field, kMaxScale);
        spec.scaleX = num(k, "scaleX", s, c, field, kMaxScale);
        spec.scaleY = num(k, "scaleY", s, c, field, kMaxScale);
        spec.rotation = num(k, "rotation", 0, c, field);
        spec.rotationY = num(k, "rotationY", 0, c, field);
        spec.alpha = num(k, "alpha", 1, c, field);
        spec.visible = k.value("visible").toBool(true);
        spec.blocker = k.value("blocker").toBool(false);
        spec.mouseEnabled = k.value("mouseEnabled").toBool(true);
        spec.maskOf = k.value("maskOf").toString();
        // rgb() carries an opaque alpha byte, which the mask removes: "#80ff0000" is stored as
        // 0xff0000. Authored alpha therefore has no effect on a tint.
        if (auto t = colour(k.value("tint"), c, field + ".tint")) spec.tint = t->rgb() & 0xFFFFFF;
        const QJsonArray fr = k.value("frames").toArray();
        if (!fr.isEmpty()) {
            // One number means a single frame: [3] gives 3 to 3, and [2, 5] gives 2 to 5. A second
            // entry that is no whole number becomes 0 and fails the test below.
            spec.from = fr.at(0).toInt(1);
            spec.to = fr.size() > 1 ? fr.at(1).toInt(0) : spec.from;
            if (spec.from < 1 || spec.to < spec.from || spec.to > sym->frames)
                c.fault(field + ".frames", "range out of the timeline");
        }
        for (const auto& kv : k.value("keys").toArray()) {
            const QJsonObject ko = kv.toObject();
            Keyframe key;
            key.frame = ko.value("frame").toInt(0);
            if (key.frame < 1 || key.frame > sym->frames) c.fault(field + ".keys", "frame out of range");
            // Properties a key leaves out stay unset instead of becoming 0, so
            // MovieClip::applyKeys can tell them apart and take the value from the neighbouring
            // key or the child spec.
            key.x = optNum(ko, "x", c, field + ".keys");
            key.y = optNum(ko, "y", c, field + ".keys");
            // The common scale is set first so that scaleX or scaleY in the same key can override
            // one axis.
            if (auto sc = optNum(ko, "scale", c, field + ".keys", kMaxScale)) key.scaleX = key.scaleY = sc;
            if (auto v = optNum(ko, "scaleX", c, field + ".keys", kMaxScale)) key.scaleX = v;
            if (auto v = optNum(ko, "scaleY", c, field + ".keys", kMaxScale)) key.scaleY = v;
            key.rotation = optNum(ko, "rotation", c, field + ".keys");
            key.rotationY = optNum(ko, "rotationY", c, field + ".keys");
            key.alpha = optNum(ko, "alpha", c, field + ".keys");
            // Set only when authored, since an unset value leaves visibility to the other keys or
            // to code.
            if (ko.contains("visible")) key.visible = ko.value("visible").toBool(true);
            spec.keys.push_back(key);
        }
        // applyKeys walks the keys once and relies on ascending frames to find the pair around the
        // playhead. Keys sharing a frame get no guaranteed order.
        std::sort(spec.keys.begin(), spec.keys.end(),
                  [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
        sym->children.push_back(std::move(spec));
    }
    return sym;
}

QStringList Library::loadDirectory(const QString& dir) {
    QStringList errors;
    // Must be set before the cross-checks, because svg() builds its paths from it.
    dir_ = dir;
    QDir symDir(dir + "/symbols");
    // Sorted by name, so faults are listed in the same order on each run.
    const auto files = symDir.entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) errors << dir + "/symbols: no symbols found";
    for (const QFileInfo& fi : files) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            errors << fi.fileName() + ": (file): cannot be read";
            continue;
        }
        auto sym = parseSymbol(f.readAll(), fi.fileName(), errors);
        if (!sym) continue;
        if (sym->name + ".json" != fi.fileName()) errors << fi.fileName() + ": name: must match the file name";
        // Stored under the name inside the JSON, even when that differs from the file name,
        // because references are looked up by that name. A later file with the same name replaces
        // the earlier one.
        symbols_[sym->name] = sym;
    }
    QDir soundDir(dir + "/sounds");
    for (const QFileInfo& fi : soundDir.entryInfoList({"*.wav"}, QDir::Files, QDir::Name))
        sounds_[fi.completeBaseName()] = fi.filePath();
    // Cross-checks: referenced symbols and art exist.
    for (const auto& [name, sym] : symbols_) {
        for (std::size_t i = 0; i < sym->children.size(); ++i) {
            const auto& ch = sym->children[i];
            const QString field =
                "children[" + QString::number(i) + "]" + (ch.name.isEmpty() ? QString() : "(" + ch.name + ")");
            if (ch.kind == ChildSpec::Kind::Symbol && !symbols_.count(ch.symbol))
                errors << sym->file + ": " + field + ".symbol: unknown symbol " + ch.symbol;
            if (ch.kind == ChildSpec::Kind::Svg) {
                // This also fills the renderer cache, so art checked here is not parsed again when
                // a graphic is made from it.
                auto r = svg(ch.svg);
                if (!r || !r->isValid()) {
                    errors << sym->file + ": " + field + ".svg: missing or invalid art " + ch.svg;
                } else if (ch.svgSize.isEmpty()) {
                    // Drawn at the art's own size: that size must be one a stage can draw.
                    const QSizeF own = r->viewBoxF().size();
                    // The finite test is needed because comparing NaN with the limit is false and
                    // would let it pass.
                    if (!std::isfinite(own.width()) || !std::isfinite(own.height()) || own.width() > kMaxArtSide ||
                        own.height() > kMaxArtSide)
                        errors << sym->file + ": " + field + ".svg: art " + ch.svg + " is larger than " +
                                      QString::number(kMaxArtSide) + " pixels; give w and h";
                }
            }
        }
    }
    // Runs last, once the table is complete; it skips the unknown references already reported
    // above.
    errors << holdingCycles();
    return errors;
}

// A symbol that holds itself, directly or through others, would make instances without end.
QStringList Library::holdingCycles() const {
    QStringList errors;
    // Marks for a depth-first walk. OnPath means the symbol is still being visited, so meeting it
    // again closes a cycle; Done means everything below it has been walked. Unseen must stay
    // first, as marks[] gives a new entry the value 0.
    enum class Mark { Unseen, OnPath, Done };
    std::map<QString, Mark> marks;
    std::vector<QString> path;
    // A std::function rather than a plain auto lambda, because the body calls itself by name.
    std::function<void(const QString&)> visit = [&](const QString& name) {
        marks[name] = Mark::OnPath;
        path.push_back(name);
        const auto& sym = symbols_.at(name);
        for (std::size_t i = 0; i < sym->children.size(); ++i) {
            const ChildSpec& ch = sym->children[i];
            // Unknown symbols must be skipped, since visiting one would make symbols_.at throw.
            if (ch.kind != ChildSpec::Kind::Symbol || !symbols_.count(ch.symbol)) continue;
            const Mark m = marks[ch.symbol];
            if (m == Mark::OnPath) {
                // The chain starts where the repeated symbol first stands on the path, leaving out
                // what led to it: with path A, B, C and C holding B, it reads "B -> C -> B".
                const auto from = std::find(path.begin(), path.end(), ch.symbol);
                QStringList chain(from, path.end());
                chain << ch.symbol;
                errors << sym->file + ": children[" + QString::number(i) + "]" +
                              (ch.name.isEmpty() ? QString() : "(" + ch.name + ")") +
                              ".symbol: a symbol cannot hold itself: " + chain.join(" -> ");
            } else if (m == Mark::Unseen) {
                visit(ch.symbol);
            }
        }
        // Off the path and Done, so a symbol held by two parents is walked once and not taken for
        // a cycle.
        path.pop_back();
        marks[name] = Mark::Done;
    };
    // Each symbol may be a starting point, because a cycle need not be reachable from any
    // particular one.
    for (const auto& [name, sym] : symbols_)
        if (marks[name] == Mark::Unseen) visit(name);
    return errors;
}

std::shared_ptr<const Symbol> Library::symbol(const QString& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second;
}

QStringList Library::symbolNames() const {
    QStringList out;
    for (const auto& [n, s] : symbols_) out << n;
    return out;
}

// Never null: an unknown name gives an empty one-frame clip, and this route leaves no trace
// message.
std::shared_ptr<DisplayObject> Library::instantiate(const QString& name) const {
    return std::make_shared<MovieClip>(symbol(name));
}

// Loads on first use and caches under the bare file name; the cache is mutable so that const
// callers can fill it.
std::shared_ptr<QSvgRenderer> Library::svg(const QString& file) const {
    auto it = svgs_.find(file);
    if (it != svgs_.end()) return it->second;
    auto r = std::make_shared<QSvgRenderer>(dir_ + "/art/" + file);
    // A failed load is cached as null, so missing art is tried once and callers need only test the
    // pointer.
    if (!r->isValid()) r.reset();
    svgs_[file] = r;
    return r;
}

// Always returns an object: missing art becomes an empty Sprite with a trace, so a timeline can
// still place, name and move it.
std::shared_ptr<DisplayObject> Library::makeSvg(const QString& file, QSizeF size) const {
    auto r = svg(file);
    if (!r) {
        trace("missing art " + file);
        return std::make_shared<Sprite>();
    }
    if (size.isEmpty()) size = r->viewBoxF().size();
    return std::make_shared<SvgGraphic>(r, size);
}

// An unknown sound gives a null QString, so callers that must tell can ask hasSound first.
QString Library::soundPath(const QString& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? QString() : it->second;
}

}  // namespace qv
