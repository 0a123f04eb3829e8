// XML service answers (top list, game history): any bytes give rows, entries or nothing.
#include <cstddef>
#include <cstdint>

#include "service/xml_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorvel::readTopList(body);
    (void)quorvel::readGameHistory(body);
    return 0;
}
