// Drawing and JPEG encoding of the end-of-run picture.
#include "run/map_snapshot.h"

#include <QBuffer>
#include <QImage>

#include "platform/render/renderer.h"

namespace quorvel {

QByteArray encodeSnapshot(qv::DisplayObject& source) {
    // JPEG has no alpha: the picture is flattened onto the white it was drawn over.
    const QImage image = qv::Renderer::renderToImage(source, kSnapshotSize, kSnapshotSize, Qt::white)
                             .convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", kSnapshotQuality)) bytes.clear();
    return bytes;
}

}  // namespace quorvel
