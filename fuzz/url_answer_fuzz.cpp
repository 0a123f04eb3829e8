// URL-encoded service answers: any bytes decode to an answer or to nothing, never a crash.
#include <cstddef>
#include <cstdint>

#include "service/service_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto a = quorvel::ServiceAnswer::decode(body)) {
        for (const auto& [name, value] : a->pairs()) {
            if (!a->has(name)) __builtin_trap();  // every decoded name is found again
            (void)a->number(name);
            (void)a->codeIs(name, value);
        }
        (void)a->number(QStringLiteral("resultScore"));
    }
    (void)quorvel::percentDecode(body);
    return 0;
}
