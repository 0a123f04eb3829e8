// The development servers' request reader: the same requests however a client cuts its bytes.
#include <gtest/gtest.h>

#include "tools/lib/http_wire.h"

namespace {

using quorvel::dev::RequestReader;

// "GET target" per request read, then how the stream ended.
QByteArray readAll(const QByteArray& bytes, qsizetype n) {
    RequestReader reader;
    QByteArray trail;
    for (qsizetype pos = 0; pos < bytes.size(); pos += n) {
        reader.feed(bytes.mid(pos, n));
        // One piece may complete several requests, so the reader is asked until it needs more
        // bytes.
        for (;;) {
            const auto state = reader.poll();
            if (state == RequestReader::State::NeedMore) break;
            if (state == RequestReader::State::Refused)
                return trail + "refused " + QByteArray::number(reader.refusalStatus());
            // A request without a body leaves a space before the line end, as in "GET
            // /tarvolin/tr.php5 \n".
            const auto r = reader.take();
            trail += r.method + ' ' + r.target + ' ' + r.body + '\n';
        }
    }
    return trail + "open";
}

TEST(RequestReader, TheHeadLimitHoldsForEveryCutOfTheBytes) {
    const qsizetype limit = RequestReader::kMaxHeaderBytes;
    const QByteArray line = "GET /tarvolin/tr.php5 HTTP/1.1\r\nX-Pad: ";
    // Padded so that everything before the blank line is exactly the limit.
    const QByteArray atLimit = line + QByteArray(limit - line.size(), 'p');
    ASSERT_EQ(atLimit.size(), limit);
    const QByteArray post = "POST /tarvolin/ua.php HTTP/1.1\r\nContent-Length: 6\r\n\r\nvar1=a";
    struct Case {
        QByteArray bytes;
        QByteArray read;
    };
    // At the limit the head is read and the request after it is found; one byte more, the q, is
    // refused and nothing further is read.
    const Case cases[] = {
        {atLimit + "\r\n\r\n" + post, "GET /tarvolin/tr.php5 \nPOST /tarvolin/ua.php var1=a\nopen"},
        {atLimit + "q\r\n\r\n" + post, "refused 431"},
    };
    // Pieces of 1 and 5 bytes cut the line breaks apart, so the limit must not depend on how much
    // of the blank line has arrived.
    for (const Case& c : cases)
        for (const qsizetype n : {qsizetype(1 << 20), qsizetype(1), qsizetype(5)})
            EXPECT_EQ(readAll(c.bytes, n), c.read) << "pieces of " << n;
}

}  // namespace
