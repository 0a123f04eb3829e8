// The local service's request reader: any bytes give requests, a wait for more or a refusal,
// the same however the connection cuts them; form bodies decode without a crash.
#include <cstddef>
#include <cstdint>

#include "tools/lib/http_wire.h"

namespace {

// The requests read and how the stream ended, for the bytes cut into pieces of n.
QByteArray readAll(const QByteArray& bytes, qsizetype n) {
    quorvel::dev::RequestReader reader;
    QByteArray trail;
    for (qsizetype pos = 0; pos < bytes.size(); pos += n) {
        reader.feed(bytes.mid(pos, n));
        for (;;) {
            const auto state = reader.poll();
            if (state == quorvel::dev::RequestReader::State::NeedMore) break;
            if (state == quorvel::dev::RequestReader::State::Refused)
                return trail + "refused " + QByteArray::number(reader.refusalStatus());
            const quorvel::dev::WireRequest r = reader.take();
            (void)quorvel::dev::decodeFormFields(r.body);
            (void)quorvel::dev::decodeFormFields(r.query);
            trail += r.method + ' ' + r.target + ' ' + QByteArray::number(r.body.size()) + '\n';
        }
    }
    return trail + "open";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const qsizetype step = 1 + data[0] % 32;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray whole = readAll(bytes, bytes.size() + 1);
    if (whole != readAll(bytes, step)) __builtin_trap();
    return 0;
}
