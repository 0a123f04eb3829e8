#pragma once
// The multipart body that carries a run's map picture to the game service.

#include <QByteArray>
#include <QString>

namespace qv {
class RandomSource;
}

namespace quorvel {

inline constexpr int kBoundaryLength = 32;

// 32 lowercase letters "a".."y" ("z" never occurs), each drawn on its own.
QByteArray makeBoundary(qv::RandomSource& random);

// One boundary per app run: made at the first upload, reused by every later one.
class UploadBoundary {
public:
    // Called when an upload body is built; draws from the runtime's source the first time.
    static QByteArray current();
    static QByteArray current(qv::RandomSource& random);
    // Back to the launch state (tests start every app run from here).
    static void reset();
};

// The picture's file name on the service: key + ".jpg".
QString pictureFileName(const QString& pictureKey);

// Three parts in this order: "Filename" (the file name), "Filedata" (the JPEG as
// application/octet-stream, followed by two CRLFs) and "Upload" ("Submit Query"); the body
// ends with the closing boundary and no line break after it.
QByteArray uploadBody(const QByteArray& boundary, const QString& fileName, const QByteArray& jpeg);

}  // namespace quorvel
