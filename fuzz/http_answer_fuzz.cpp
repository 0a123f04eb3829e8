// The HTTP answer reader: any bytes end in an answer or a failure, and the outcome is the same
// however the connection cuts them. The first two bytes choose the cuts.
#include <cstddef>
#include <cstdint>

#include "platform/net/http_answer_reader.h"

namespace {

struct Outcome {
    qv::HttpAnswerReader::State state;
    qv::HttpResponse response;
};

Outcome readInPieces(const QByteArray& bytes, qsizetype first, qsizetype step) {
    qv::HttpAnswerReader r;
    qsizetype pos = 0, n = first;
    while (pos < bytes.size()) {
        r.feed(bytes.mid(pos, n));
        pos += n;
        n = step;
    }
    r.close();
    return {r.state(), r.response()};
}

bool same(const Outcome& a, const Outcome& b) {
    return a.state == b.state && a.response.ok == b.response.ok && a.response.status == b.response.status &&
           a.response.body == b.response.body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const qsizetype first = 1 + data[0] % 64, step = 1 + data[1] % 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const Outcome whole = readInPieces(bytes, bytes.size() + 1, 1);
    if (whole.state == qv::HttpAnswerReader::State::NeedMore) __builtin_trap();  // a closed connection decides
    if (!same(whole, readInPieces(bytes, first, step))) __builtin_trap();
    if (!same(whole, readInPieces(bytes, 1, 1))) __builtin_trap();
    return 0;
}
