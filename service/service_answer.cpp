// URL-encoded answers of the game service and the text-to-number rule.
#include "service/service_answer.h"

#include <QRegularExpression>
#include <QStringDecoder>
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

double textToNumber(const std::optional<QString>& text) {
    return text ? textToNumber(*text) : std::nan("");
}

std::optional<QString> percentDecode(const QByteArray& encoded) {
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            if (i + 2 >= encoded.size()) return std::nullopt;
            const int hi = hexValue(encoded[i + 1]);
            const int lo = hexValue(encoded[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes += char(hi * 16 + lo);
            i += 2;
        } else if (c == '+') {
            bytes += ' ';
        } else {
            bytes += c;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

std::optional<ServiceAnswer> ServiceAnswer::decode(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    ServiceAnswer answer;
    for (const QByteArray& piece : body.split('&')) {
        const qsizetype eq = piece.indexOf('=');
        if (eq <= 0) return std::nullopt;  // no "=" or no name: not a list of pairs
        auto name = percentDecode(piece.left(eq));
        auto value = percentDecode(piece.mid(eq + 1));
        if (!name || !value || name->isEmpty()) return std::nullopt;
        answer.pairs_.emplace_back(std::move(*name), std::move(*value));
    }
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
