// Random letters and digits, Base64 and the wrapped forms of account and score values.
#include "service/random_text.h"

#include <QStringDecoder>
#include <cmath>

#include "platform/app/random_source.h"

namespace quorvel {

const char kLettersAndDigits[63] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

namespace {

// floor(r * size), kept inside the alphabet even if a source ever hands out 1.0 or a negative.
int drawIndex(qv::RandomSource& random, int size) {
    const double r = random.next();
    if (!(r > 0.0)) return 0;
    const int i = int(std::floor(r * size));
    return i >= size ? size - 1 : i;
}

}  // namespace

QString generateString(int n, qv::RandomSource& random) {
    QString out;
    for (int i = 0; i < n; ++i) out += QChar(kLettersAndDigits[drawIndex(random, 62)]);
    return out;
}

QString generateNumber(int n, qv::RandomSource& random) {
    QString out;
    for (int i = 0; i < n; ++i) out += QChar('0' + drawIndex(random, 10));
    return out;
}

QString base64Text(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

std::optional<QString> textFromBase64(const QString& base64) {
    // Strict: only the standard alphabet with its padding, nothing else in between.
    for (const QChar c : base64) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
                        u == '/' || u == '=';
        if (!ok) return std::nullopt;
    }
    if (base64.size() % 4 != 0) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    // A canonical encoding only: the text must encode back to exactly what came.
    if (decoded.decoded.toBase64() != base64.toLatin1()) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QString wrapValue(const QString& value, qv::RandomSource& random) {
    const QString inner = base64Text(value);
    const QString prefix = generateString(3, random);
    return base64Text(prefix + inner);
}

QString scrambleValue(const QString& value, qv::RandomSource& random) {
    const QString t1 = base64Text(value);
    const QString t2 = generateString(3, random) + t1;
    const QString t3 = base64Text(t2);
    return generateString(3, random) + t3;
}

}  // namespace quorvel
