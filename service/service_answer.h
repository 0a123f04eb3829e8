#pragma once
// Reading the game service's URL-encoded answers ("resultName=...&resultScore=...").

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// The service writes numbers as decimal text. An empty value reads as 0; a missing value or one
// that is not a decimal number reads as not-a-number (the screens then show what that gives).
double textToNumber(const QString& text);
double textToNumber(const std::optional<QString>& text);

class ServiceAnswer {
public:
    // Splits on "&", then each pair on its first "=", and percent-decodes both sides as UTF-8.
    // Nothing is trimmed, so "verified\n" stays "verified\n". A body that is not such a list
    // (an error page, broken escapes, bytes that are no UTF-8) gives no answer at all: the
    // caller then behaves as if nothing had come.
    static std::optional<ServiceAnswer> decode(const QByteArray& body);

    // Presence counts any value, the empty text included.
    bool has(const QString& name) const { return find(name) != nullptr; }
    std::optional<QString> text(const QString& name) const;
    // The text, or an empty text when the answer lacks the variable.
    QString textOr(const QString& name, const QString& fallback = {}) const;
    double number(const QString& name) const { return textToNumber(text(name)); }
    // Exact comparison with the whole decoded value, letter case included.
    bool codeIs(const QString& name, const QString& code) const;

    const std::vector<std::pair<QString, QString>>& pairs() const { return pairs_; }

private:
    const QString* find(const QString& name) const;
    std::vector<std::pair<QString, QString>> pairs_;
};

// Percent-decodes one name or value; "+" stands for a blank as in every URL form. Returns
// nothing for a broken "%" escape or bytes that are not UTF-8.
std::optional<QString> percentDecode(const QByteArray& encoded);

}  // namespace quorvel
