// URL form encoding.
#include "platform/net/form_encoding.h"

namespace qv {

QByteArray percentEncode(const QString& value) {
    // Qt leaves exactly the unreserved characters A-Z a-z 0-9 - . _ ~ as they are.
    return value.toUtf8().toPercentEncoding();
}

QByteArray encodeForm(const FormFields& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += percentEncode(k) + '=' + percentEncode(v);
    }
    return out;
}

}  // namespace qv
