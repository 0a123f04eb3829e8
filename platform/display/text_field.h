#pragma once
// Text fields: plain text (shown exactly as set), a small HTML subset (line breaks, bold,
// colour) with appended lines, and editable input fields with an allowed-character pattern.

#include <QColor>
#include <QImage>
#include <QString>

#include "platform/display/display_object.h"

namespace qv {

struct TextFormat {
    QString font = "DejaVu Sans";
    double size = 16;
    QColor color = Qt::white;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool multiline = false;  // wraps words and keeps line breaks
};

class TextField : public DisplayObject {
public:
    TextField(QSizeF box, TextFormat format);

    // Plain text: shown as typed, markup and all.
    void setText(const QString& t);
    // Plain text as shown (for HTML fields: the text without markup, lines joined by "\n").
    QString text() const;
    // HTML subset: <br>, <p>, <b>, <font color="#rrggbb">, and the entities &lt; &gt; &amp;
    // &quot; &apos; &#NN;. Other tags are dropped, their text kept.
    void setHtmlText(const QString& html);
    const QString& htmlText() const { return html_; }
    bool isHtml() const { return isHtml_; }
    // Adds the html as a new line below what the field shows.
    void appendHtmlLine(const QString& html);

    // Input fields.
    void setInput(bool v) { input_ = v; }
    bool isInput() const { return input_; }
    // Allowed characters, as in a regular-expression bracket without the brackets
    // ("a-zA-Z0-9@._-"); empty allows everything printable.
    void setRestrict(const QString& pattern);
    void setMaxChars(int n) { maxChars_ = n; }
    void setPassword(bool v) {
        password_ = v;
        touchContent();
        cache_ = {};
    }
    bool password() const { return password_; }
    // The field takes an e-mail address (a phone offers its e-mail keyboard).
    void setEmailInput(bool v) { email_ = v; }
    bool emailInput() const { return email_; }
    // Typed or pasted text: characters outside the pattern and beyond maxChars are dropped.
    void typeText(const QString& t);
    void backspace();

    const TextFormat& format() const { return format_; }
    void setColor(QColor c) {
        format_.color = c;
        cache_ = {};
        touchContent();
    }
    QSizeF box() const { return box_; }

    void paintSelf(QPainter& p) override;
    QRectF selfBounds() const override { return QRectF(QPointF(0, 0), box_); }
    bool hitSelf(QPointF local) const override { return input_ && selfBounds().contains(local); }

private:
    QString renderHtml() const;  // the sanitised rich text for drawing
    void changed();
    QSizeF box_;
    TextFormat format_;
    QString plain_;
    QString html_;
    bool isHtml_ = false;
    bool input_ = false;
    bool password_ = false;
    bool email_ = false;
    QString restrict_;
    int maxChars_ = 0;
    QImage cache_;
    double cacheScale_ = 0;
};

// Shortest decimal text that reads back as the same double, without exponent ("0", "41.3833",
// "-0.5", "1780000000000"). NaN gives "NaN", infinities "Infinity" / "-Infinity".
QString shortestDecimal(double v);
// Whole number with at least `width` digits, leading zeros; a minus sign before them.
QString zeroPad(long long v, int width);

}  // namespace qv
