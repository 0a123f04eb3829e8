// The answer reader gives the same outcome however the connection cuts the bytes.
#include <gtest/gtest.h>

#include "platform/net/http_answer_reader.h"

namespace {

using qv::HttpAnswerReader;

// Feeds complete HTTP answers to a reader in pieces of several sizes and checks that the outcome
// does not depend on the cuts. For each run read() makes a new reader, feeds it, closes it and
// returns its final state and response as an Outcome. The cases cover the header size limit and
// the spelling of chunk sizes and lengths.
struct Outcome {
    HttpAnswerReader::State state;
    qv::HttpResponse response;
};

// Feeds the bytes in pieces of n (0: all at once), then closes the connection.
Outcome read(const QByteArray& bytes, qsizetype n) {
    HttpAnswerReader r;
    if (n == 0) r.feed(bytes);
    // The last piece may be shorter: 10 bytes with n = 7 go in as 7 and 3. Without the n > 0 test,
    // n = 0 would loop forever, as i would not move.
    for (qsizetype i = 0; n > 0 && i < bytes.size(); i += n) r.feed(bytes.mid(i, n));
    r.close();
    return {r.state(), r.response()};
}

TEST(HttpAnswerReader, LimitsAndNumbersHoldForEveryCutOfTheBytes) {
    const qsizetype limit = HttpAnswerReader::kMaxHeaderBytes;
    const QByteArray statusLine = "HTTP/1.1 200 OK\r\n";
    // A head of exactly the limit (status line and headers, without the blank line).
    const QByteArray padAt = "X-Pad: ", tail = "\r\nContent-Length: 2";
    // The fixed parts take 17 + 7 + 19 = 43 bytes, so the padding is limit - 43 and follows the
    // constant if it changes.
    const QByteArray atLimit =
        statusLine + padAt + QByteArray(limit - statusLine.size() - padAt.size() - tail.size(), 'p') + tail;
    ASSERT_EQ(atLimit.size(), limit);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool done;
        QByteArray body;
    };
    // Chunk size "a" is hex for 10 bytes, and "00" ends the body as "0" does. A lenient parser
    // such as strtol would accept the sign, 0x and leading blank forms, which must not reach Done
    // here.
    const Case cases[] = {
        {"a head of exactly the limit", atLimit + "\r\n\r\nok", true, "ok"},
        {"a head one byte over", statusLine + "X: y" + atLimit.mid(statusLine.size()) + "\r\n\r\nok", false, ""},
        {"a 70 KB head", statusLine + "X-Pad: " + QByteArray(70 * 1024, 'p') + "\r\nContent-Length: 2\r\n\r\nok", false,
         ""},
        {"chunk sizes in hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n00\r\n\r\n",
         true, "0123456789"},
        {"chunk size 0x4", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x4\r\nabcd\r\n0\r\n\r\n", false, ""},
        {"chunk size +4", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+4\r\nabcd\r\n0\r\n\r\n", false, ""},
        {"chunk size after a blank", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n 4\r\nabcd\r\n0\r\n\r\n",
         false, ""},
        {"chunk size -0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-0\r\n\r\n", false, ""},
        {"length +2", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nok", false, ""},
        {"length 0x2", "HTTP/1.1 200 OK\r\nContent-Length: 0x2\r\n\r\nok", false, ""},
    };
    for (const Case& c : cases) {
        // One byte at a time puts a cut at every position; 4096 splits the long heads but leaves
        // the short answers whole.
        for (const qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(4096)}) {
            const Outcome o = read(c.bytes, n);
            EXPECT_EQ(o.state == HttpAnswerReader::State::Done, c.done) << c.what << ", pieces of " << n;
            if (c.done) {
                EXPECT_EQ(o.response.body, c.body) << c.what << ", pieces of " << n;
            }
        }
    }
}

}  // namespace
