#pragma once
// URL form encoding (application/x-www-form-urlencoded), for request bodies and query strings.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace qv {

using FormFields = std::vector<std::pair<QString, QString>>;  // in the order they are sent

// Percent-encodes a form value as UTF-8, leaving only A-Z a-z 0-9 - . _ ~ unescaped.
QByteArray percentEncode(const QString& value);
// "name=value&name=value" with both sides percent-encoded, in the given order.
QByteArray encodeForm(const FormFields& fields);

}  // namespace qv
