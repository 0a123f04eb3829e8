// Symbol files: any bytes parse to a symbol or to faults, never a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "platform/timeline/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList errors;
    (void)qv::Library::parseSymbol(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                   QStringLiteral("fuzz.json"), errors);
    return 0;
}
