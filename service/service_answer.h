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
    // Nothing is trimmed, so "verified\n" stays "verified\n". Read as services write it: empty
    // pieces (a leading, trailing or doubled "&") are skipped, a "%" without two hex digits
    // after it stays a "%", and bytes that are no UTF-8 read as U+FFFD. A body that is not
    // such a list (an error page: a piece without "=" or with an empty name), or holds no
    // pair at all, gives no answer: the caller then behaves as if nothing had come.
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

// Percent-decodes one name or value; "+" stands for a blank as in every URL form. A "%" that
// starts no escape is kept; bytes that are not UTF-8 become U+FFFD.
QString percentDecode(const QByteArray& encoded);

}  // namespace quorvel
