#pragma once
// Random texts of the account and score forms, and the Base64 wrapping of the values they carry.
//
// Every character is drawn on its own, uniformly from its whole alphabet, from the injected
// source (the runtime's unpredictable source in the app, a scripted one in tests).

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv {
class RandomSource;
}

namespace quorvel {

// The 62 letters and digits, in the order the draw indexes them: "a".."z", "A".."Z", "0".."9".
extern const char kLettersAndDigits[63];

// n letters or digits; n <= 0 gives the empty text.
QString generateString(int n, qv::RandomSource& random);
// n decimal digits.
QString generateNumber(int n, qv::RandomSource& random);

// Base64 of the text's UTF-8 bytes (RFC 4648 alphabet, padded with "=", no line breaks).
QString base64Text(const QString& text);
// The text that a Base64 value carries; nothing when it is no padded Base64 or no UTF-8.
std::optional<QString> textFromBase64(const QString& base64);

// A registration value on the wire: Base64 of (3 random characters + Base64 of the value).
QString wrapValue(const QString& value, qv::RandomSource& random);
// A score-form value on the wire: 3 random characters + Base64 of (3 other random characters +
// Base64 of the value). The inner three are drawn first.
QString scrambleValue(const QString& value, qv::RandomSource& random);

}  // namespace quorvel
