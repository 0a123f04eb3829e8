// URL-encoded answers of the game service and the text-to-number rule.
#include "service/service_answer.h"

#include <QRegularExpression>
#include <cmath>

namespace quorvel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

double textToNumber(const QString& text) {
    // Surrounding blanks are no part of a number, as in the platform's conversion.
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!decimal.match(t).hasMatch()) return std::nan("");
    bool ok = false;
    const double v = t.toDouble(&ok);  // QString::toDouble reads the C locale
    return ok ? v : std::nan("");
}

double textToNumber(const std::optional<QString>& text) { return text ? textToNumber(*text) : std::nan(""); }

QString percentDecode(const QByteArray& encoded) {
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        const int hi = c == '%' && i + 2 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(encoded[i + 2]) : -1;
        if (lo >= 0) {
            bytes += char(hi * 16 + lo);
            i += 2;
        } else if (c == '+') {
            bytes += ' ';
        } else {
            bytes += c;  // a "%" without two hex digits after it stands for itself
        }
    }
    return QString::fromUtf8(bytes);  // bytes that are no UTF-8 become U+FFFD
}

std::optional<ServiceAnswer> ServiceAnswer::decode(const QByteArray& body) {
    ServiceAnswer answer;
    for (const QByteArray& piece : body.split('&')) {
        if (piece.isEmpty()) continue;  // "&name=value&", "a=1&&b=2"
        const qsizetype eq = piece.indexOf('=');
        if (eq <= 0) return std::nullopt;  // no "=" or no name: not a list of pairs
        answer.pairs_.emplace_back(percentDecode(piece.left(eq)), percentDecode(piece.mid(eq + 1)));
    }
    if (answer.pairs_.empty()) return std::nullopt;  // nothing at all came
    return answer;
}

const QString* ServiceAnswer::find(const QString& name) const {
    for (const auto& [k, v] : pairs_)
        if (k == name) return &v;  // the first of repeated names counts
    return nullptr;
}

std::optional<QString> ServiceAnswer::text(const QString& name) const {
    if (const QString* v = find(name)) return *v;
    return std::nullopt;
}

QString ServiceAnswer::textOr(const QString& name, const QString& fallback) const {
    const QString* v = find(name);
    return v ? *v : fallback;
}

bool ServiceAnswer::codeIs(const QString& name, const QString& code) const {
    const QString* v = find(name);
    return v && *v == code;
}

}  // namespace quorvel
