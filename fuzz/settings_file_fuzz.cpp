// Settings files: any bytes load or give an error naming the line.
#include <cstddef>
#include <cstdint>

#include "platform/app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::Settings s;
    const QString error =
        s.loadText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.settings"));
    if (!error.isEmpty() && !error.startsWith(QStringLiteral("fuzz.settings:"))) __builtin_trap();
    (void)s.value(QStringLiteral("serverBaseAddress"));
    return 0;
}
