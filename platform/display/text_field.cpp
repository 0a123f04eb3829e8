// Text fields: plain, HTML subset and input.
#include "platform/display/text_field.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <charconv>
#include <cmath>

namespace qv {

// Holds a field's content as plain text or as an HTML subset, with isHtml_ choosing which one is
// read, and draws it through a cached image. Content changes pass through changed(), which drops
// the image; paintSelf rebuilds it when it is missing or the scale step differs. walkHtml is the
// single parser behind both text() and renderHtml(), so the readable text and the drawn text agree
// on tags and entities. Typing reads text() and stores through setText(), which turns an HTML
// field into a plain one. Two number formatting helpers close the code.
TextField::TextField(QSizeF box, TextFormat format) : box_(box), format_(std::move(format)) {}

void TextField::changed() {
    cache_ = {};
    touchContent();
}

void TextField::setText(const QString& t) {
    plain_ = t;
    html_.clear();
    isHtml_ = false;
    changed();
}

namespace {

// Walks the HTML subset, calling onText for text runs and onTag for tags (lower case name,
// closing flag, attribute text).
template <class TextFn, class TagFn> void walkHtml(const QString& html, TextFn onText, TagFn onTag) {
    int i = 0;
    QString run;
    // Hands over the text gathered so far. It must run before each onTag call, or text and tags
    // would arrive out of order; empty runs are not reported.
    auto flush = [&] {
        if (!run.isEmpty()) onText(run);
        run.clear();
    };
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == '<') {
            const int end = html.indexOf('>', i);
            // A "<" that is never closed is ordinary text, together with all that follows it.
            if (end < 0) {
                run += html.mid(i);
                break;
            }
            QString tag = html.mid(i + 1, end - i - 1).trimmed();
            flush();
            bool closing = tag.startsWith('/');
            if (closing) tag = tag.mid(1);
            // The name ends at white space or a slash, so "br/" gives the name "br" and the
            // attribute text "/".
            const int sp = tag.indexOf(QRegularExpression("[\\s/]"));
            const QString name = (sp < 0 ? tag : tag.left(sp)).toLower();
            const QString attrs = sp < 0 ? QString() : tag.mid(sp);
            onTag(name, closing, attrs);
            i = end + 1;
        } else if (c == '&') {
            const int end = html.indexOf(';', i);
            const QString ent = end < 0 ? QString() : html.mid(i + 1, end - i - 1);
            QString rep;
            if (ent == "lt") rep = "<";
            else if (ent == "gt") rep = ">";
            else if (ent == "amp") rep = "&";
            else if (ent == "quot") rep = "\"";
            else if (ent == "apos") rep = "'";
            else if (ent.startsWith('#') && ent.size() > 1) {
                bool ok = false;
                // Both "&#65;" and "&#x41;" give code 65, the letter A. Zero and values past the
                // Unicode range leave rep empty.
                const uint code = ent.startsWith("#x") ? ent.mid(2).toUInt(&ok, 16) : ent.mid(1).toUInt(&ok, 10);
                if (ok && code > 0 && code < 0x110000)
                    rep = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            }
            // Unknown or overlong entities are not swallowed: only the "&" is taken as text and
            // reading goes on right after it, so "a & b;" comes through unchanged.
            if (!rep.isEmpty() && end - i < 12) {
                run += rep;
                i = end + 1;
            } else {
                run += c;
                ++i;
            }
        } else {
            run += c;
            ++i;
        }
    }
    flush();
}

QString colourAttr(const QString& attrs) {
    // Only a "#" with six hex digits is captured, so nothing else from the attribute text reaches
    // the style that renderHtml writes. A colour name or "#fff" gives an empty string.
    static const QRegularExpression re("color\\s*=\\s*[\"']?(#[0-9a-fA-F]{6})");
    const auto m = re.match(attrs);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

void TextField::setHtmlText(const QString& html) {
    // plain_ keeps its old value, which is not read while isHtml_ is set.
    html_ = html;
    isHtml_ = true;
    changed();
}

void TextField::appendHtmlLine(const QString& html) {
    if (!isHtml_) {
        // Existing plain text is escaped on the switch to HTML, so a "<" that was visible before
        // stays visible instead of starting a tag.
        html_ = plain_.toHtmlEscaped();
        isHtml_ = true;
    }
    html_ += html_.isEmpty() ? html : "<br>" + html;
    changed();
}

QString TextField::text() const {
    if (!isHtml_) return plain_;
    QString out;
    walkHtml(
        html_, [&](const QString& t) { out += t; },
        [&](const QString& name, bool closing, const QString&) {
            if (name == "br" || (name == "p" && closing)) out += '\n';
        });
    // Drops one closing line break: "<p>a</p><p>b</p>" gives "a", a break and "b", with none after
    // it.
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

QString TextField::renderHtml() const {
    QString out;
    int fonts = 0;
    // The walker hands over decoded text, so it is escaped again here; otherwise "&lt;b&gt;" would
    // turn into a real tag. Tags are written anew rather than copied, which leaves out unknown
    // ones and their attributes.
    walkHtml(
        html_, [&](const QString& t) { out += t.toHtmlEscaped(); },
        [&](const QString& name, bool closing, const QString& attrs) {
            if (name == "br" || (name == "p" && closing)) out += "<br>";
            else if (name == "b") out += closing ? "</b>" : "<b>";
            else if (name == "font" && !closing) {
                const QString col = colourAttr(attrs);
                // A font tag without a usable colour still opens a span, so its closing tag has
                // one to end.
                out += col.isEmpty() ? "<span>" : "<span style=\"color:" + col + "\">";
                // Counts open spans: a stray closing tag is ignored at zero, and spans left open
                // are closed after the walk.
                ++fonts;
            } else if (name == "font" && closing && fonts > 0) {
                out += "</span>";
                --fonts;
            }
        });
    while (fonts-- > 0) out += "</span>";
    return out;
}

void TextField::setRestrict(const QString& pattern) { restrict_ = pattern; }

void TextField::typeText(const QString& t) {
    QRegularExpression allowed;
    // The pattern becomes the inside of a bracket expression, anchored to match exactly one
    // character.
    if (!restrict_.isEmpty()) allowed.setPattern("^[" + restrict_ + "]$");
    QString cur = text();
    for (const QChar ch : t) {
        // A limit of 0 means no limit. With a limit of 5, typing "defg" after "abc" leaves
        // "abcde".
        if (maxChars_ > 0 && cur.size() >= maxChars_) break;
        // Control characters go here, so line breaks in pasted text are dropped.
        if (!ch.isPrint()) continue;
        if (!restrict_.isEmpty() && !allowed.match(QString(ch)).hasMatch()) continue;
        cur += ch;
    }
    setText(cur);
}

void TextField::backspace() {
    QString cur = text();
    if (!cur.isEmpty()) cur.chop(1);
    setText(cur);
}

void TextField::paintSelf(QPainter& p) {
    if (box_.isEmpty()) return;
    // The device transform includes the screen's pixel ratio: art made at the world scale alone
    // would be drawn small and scaled up, blurred, on a 2x or 3x screen.
    const QTransform& t = p.deviceTransform();
    // The longer of the two transformed axes, so rotation alone does not lower the scale.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    // Rounded up to quarter steps so nearby scales share one image: 1.1 becomes 1.25. Beyond 8 the
    // image is stretched instead of growing further.
    const double q = std::clamp(std::ceil(scale * 4.0) / 4.0, 0.25, 8.0);
    if (cache_.isNull() || q != cacheScale_) {
        const QSize px(std::max(1, int(std::ceil(box_.width() * q))), std::max(1, int(std::ceil(box_.height() * q))));
        cache_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
        cache_.fill(Qt::transparent);
        QPainter cp(&cache_);
        cp.setRenderHint(QPainter::TextAntialiasing);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.scale(q, q);
        QFont font(format_.font);
        // Qt needs a pixel size above zero, hence the lower bound. The size is in field units; the
        // painter's scale enlarges it.
        font.setPixelSize(std::max(1, int(std::lround(format_.size))));
        font.setBold(format_.bold);
        const QRectF r(QPointF(0, 0), box_);
        if (isHtml_) {
            QTextDocument doc;
            // Qt's default document margin would shift HTML text away from the box edge.
            doc.setDocumentMargin(0);
            doc.setDefaultFont(font);
            doc.setTextWidth(box_.width());
            QTextOption opt;
            opt.setAlignment(format_.align & Qt::AlignHorizontal_Mask);
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            doc.setDefaultTextOption(opt);
            doc.setDefaultStyleSheet(QString("body{color:%1;}").arg(format_.color.name()));
            doc.setHtml("<body>" + renderHtml() + "</body>");
            cp.setClipRect(r);
            doc.drawContents(&cp, r);
        } else {
            cp.setFont(font);
            cp.setPen(format_.color);
            const QString shown = password_ ? QString(plain_.size(), QChar(0x2022)) : plain_;
            int flags = int(format_.align);
            // Without a vertical alignment, multiline text starts at the top and a single line is
            // centred.
            if (!(format_.align & Qt::AlignVertical_Mask)) flags |= format_.multiline ? Qt::AlignTop : Qt::AlignVCenter;
            if (format_.multiline) flags |= Qt::TextWordWrap;
            else flags |= Qt::TextSingleLine;
            cp.setClipRect(r);
            cp.drawText(r, flags, shown);
        }
        cacheScale_ = q;
    }
    p.drawImage(QRectF(QPointF(0, 0), box_), cache_);
}

QString shortestDecimal(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Also catches negative zero, which would otherwise come out as "-0".
    if (v == 0) return "0";
    // The longest fixed text of a double: a sign, 309 whole digits, or "0." and 324 decimals.
    char buf[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return QString::fromLatin1(buf, res.ptr - buf);
}

QString zeroPad(long long v, int width) {
    const bool neg = v < 0;
    // Converted to unsigned before negating, because the smallest long long has no positive
    // counterpart. The width counts digits only: -5 at width 3 gives "-005".
    QString digits = QString::number(neg ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
    while (digits.size() < width) digits.prepend('0');
    return neg ? "-" + digits : digits;
}

}  // namespace qv
