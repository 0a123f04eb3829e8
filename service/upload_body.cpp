// Building the picture upload's body.
#include "service/upload_body.h"

#include <cmath>
#include <optional>

#include "platform/app/random_source.h"
#include "platform/runtime.h"

namespace quorvel {

namespace {
// Builds the multipart body of a picture upload around one boundary text. UploadBoundary fills
// this optional through makeBoundary on first use and hands out the same value until reset()
// empties it, so a random source passed in later is not drawn from. uploadBody only joins the
// bytes it is given and does not look here.
std::optional<QByteArray> g_boundary;
}

QByteArray makeBoundary(qv::RandomSource& random) {
    QByteArray b;
    for (int i = 0; i < kBoundaryLength; ++i) {
        const double r = random.next();
        // A draw of 0.5 gives floor(12.5) = 12, the letter 'm'; zero, a negative number or NaN
        // gives 'a'.
        int k = r > 0.0 ? int(std::floor(r * 25)) : 0;
        // A draw of exactly 1.0 would give 25, a 'z'.
        if (k > 24) k = 24;
        b += char('a' + k);
    }
    return b;
}

QByteArray UploadBoundary::current() { return current(qv::rt().random()); }

QByteArray UploadBoundary::current(qv::RandomSource& random) {
    if (!g_boundary) g_boundary = makeBoundary(random);
    return *g_boundary;
}

void UploadBoundary::reset() { g_boundary.reset(); }

QString pictureFileName(const QString& pictureKey) { return pictureKey + QStringLiteral(".jpg"); }

QByteArray uploadBody(const QByteArray& boundary, const QString& fileName, const QByteArray& jpeg) {
    static const QByteArray crlf("\r\n");
    static const QByteArray disposition("Content-Disposition: form-data; name=\"");
    const QByteArray name = fileName.toUtf8();
    const QByteArray line = "--" + boundary + crlf;
    QByteArray b;
    // The name is written twice.
    b.reserve(400 + 2 * name.size() + jpeg.size());
    b += line;
    b += disposition + "Filename\"" + crlf + crlf;
    b += name + crlf;
    b += line;
    b += disposition + "Filedata\"; filename=\"" + name + "\"" + crlf;
    b += "Content-Type: application/octet-stream" + crlf + crlf;
    b += jpeg + crlf + crlf;
    b += line;
    b += disposition + "Upload\"" + crlf + crlf;
    b += "Submit Query" + crlf;
    b += "--" + boundary + "--";
    return b;
}

}  // namespace quorvel
