// Tile loading through QNetworkAccessManager, a QNetworkDiskCache used as a plain store of
// tile pictures by name, and an LRU of decoded tiles.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/app/settings.h"
#include "platform/base/lifetime_token.h"
#include "platform/map/tile_loader.h"
#include "platform/net/http_client.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {
// Turns a tile request into a decoded 256-pixel picture and hands it to the askers later. A caller
// tries cached() first, since fetch() does not look in memory; fetch() joins a load already under
// way, or else tries the disk and then the network. A new load ends in Impl::finish, which fills
// the memory cache, takes the name out of inFlight and posts the answers. This counter follows
// inFlight: up one per name when a load starts, down one when it finishes or its loader is
// destroyed.
int g_pendingEverywhere = 0;

struct Waiter {
    std::weak_ptr<const void> guard;
    std::function<void(bool, const QImage&)> done;
};

// A tile picture is small; anything larger than this is not one and is not decoded.
constexpr int kMaxTileSide = 1024;
constexpr int kMaxRedirects = 5;
constexpr qint64 kReadBufferBytes = 256 * 1024;

QImage decodeTile(const QByteArray& bytes) {
    if (bytes.size() > TileLoader::kMaxTileBytes) return {};
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The size comes from the picture's header, so an oversized picture is refused before its
    // pixels are allocated. A format that cannot tell its size in advance is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide) return {};
    QImage img = reader.read();
    if (img.isNull()) return {};
    if (img.size() != QSize(TileLoader::kTileSize, TileLoader::kTileSize))
        img = img.scaled(TileLoader::kTileSize, TileLoader::kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An opaque tile is kept without alpha: it is then copied onto the map, not blended.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255) return img;
    }
    // Only the label changes, not the pixels. That is right because the loop has found every alpha
    // to be 255, where premultiplied and plain colour values are the same.
    img.reinterpretAsFormat(QImage::Format_RGB32);
    return img;
}

// A missing port counts as the scheme's default, so https without a port matches https on 443,
// while http and https on one host differ.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == "https" ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}
}  // namespace

struct TileLoader::Impl {
    Options options;
    QNetworkAccessManager nam;
    QNetworkDiskCache* disk = nullptr;  // a child of nam; nam itself caches nothing
    std::list<QString> lru;             // most recent first
    struct Entry {
        QImage image;
        // List iterators stay valid while other nodes move or go, so each entry can reach its own
        // place in lru without a search.
        std::list<QString>::iterator pos;
    };
    std::unordered_map<QString, Entry> memory;
    std::unordered_map<QString, std::vector<Waiter>> inFlight;
    LifetimeToken life;

    void remember(const QString& name, const QImage& img) {
        if (options.memoryTiles <= 0) return;
        auto it = memory.find(name);
        if (it != memory.end()) {
            lru.erase(it->second.pos);
            memory.erase(it);
        }
        lru.push_front(name);
        memory.emplace(name, Entry{img, lru.begin()});
        // With the default of 200, the 201st tile pushes out the name at the back. The map entry
        // goes first because its key is read from that list node.
        while (int(memory.size()) > options.memoryTiles) {
            memory.erase(lru.back());
            lru.pop_back();
        }
    }

    // The entry's age is not checked. Reading one byte past the limit lets decodeTile recognise an
    // oversized entry, which is then removed like a damaged one.
    QImage fromDisk(const QString& name) {
        if (!disk) return {};
        const QUrl key(name);
        std::unique_ptr<QIODevice> dev(disk->data(key));
        if (!dev) return {};
        QImage img = decodeTile(dev->read(kMaxTileBytes + 1));
        // Closes the entry's device before remove() may delete what it reads from.
        dev.reset();
        if (img.isNull()) disk->remove(key);  // a damaged entry is fetched again
        return img;
    }

    void toDisk(const QString& name, const QByteArray& body) {
        if (!disk) return;
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl(name));
        meta.setSaveToDisk(true);
        meta.setLastModified(QDateTime::currentDateTimeUtc());
        if (QIODevice* dev = disk->prepare(meta)) {
            dev->write(body);
            disk->insert(dev);
        }
    }

    // Hands the tile (a null image: failed) to everyone waiting for it, in a later pass.
    void finish(const QString& name, const QImage& img) {
        const bool ok = !img.isNull();
        if (ok) remember(name, img);
        auto node = inFlight.extract(name);
        if (node.empty()) return;
        --g_pendingEverywhere;
        // Without a runtime there is no scheduler to post to, and the listeners are dropped
        // unanswered.
        if (!Runtime::installed()) return;
        std::vector<Waiter> waiters = std::move(node.mapped());
        rt().scheduler().post([waiters = std::move(waiters), ok, img] {
            // Each guard is tested just before its call, since an earlier listener may have ended
            // a later one.
            for (const auto& w : waiters)
                if (!w.guard.expired()) w.done(ok, img);
        });
    }
};

TileLoader::TileLoader(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Under this policy a redirect waits until redirectAllowed is emitted, which fetch() does
    // after comparing origins.
    impl_->nam.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!impl_->options.diskCacheDir.isEmpty()) {
        impl_->disk = new QNetworkDiskCache(&impl_->nam);
        impl_->disk->setCacheDirectory(impl_->options.diskCacheDir);
        impl_->disk->setMaximumCacheSize(impl_->options.diskCacheBytes);
        // Earlier versions kept tiles under their whole address, key included: such a cache is
        // emptied once, and a mark says the folder holds tiles by name only.
        const QString mark = impl_->options.diskCacheDir + "/tiles-by-name";
        if (!QFileInfo::exists(mark)) {
            impl_->disk->clear();
            QFile f(mark);
            if (f.open(QIODevice::WriteOnly)) f.write("tiles are kept under their address without the key\n");
        }
    }
}

TileLoader::~TileLoader() {
    // Comes first: the finished handler holds a bare Impl pointer and relies on this token to know
    // that it must not use it. Listeners still waiting get no answer.
    impl_->life.end();
    g_pendingEverywhere -= int(impl_->inFlight.size());
    impl_->inFlight.clear();
}

std::shared_ptr<TileLoader> TileLoader::shared() {
    // Holds no ownership, so the loader goes with its last user and the next call builds a new
    // one, reading the setting afresh.
    static std::weak_ptr<TileLoader> current;
    if (auto l = current.lock()) return l;
    Options o;
    QString dir = Runtime::installed() ? rt().settings().value("mapTileCache") : QString();
    if (dir.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!base.isEmpty()) dir = base + "/map-tiles";
    }
    if (dir != "none") o.diskCacheDir = dir;
    auto l = std::make_shared<TileLoader>(o);
    current = l;
    return l;
}

QImage TileLoader::cached(const QString& name) {
    auto it = impl_->memory.find(name);
    if (it == impl_->memory.end()) return {};
    // Moves the node to the front without copying, so the stored iterator stays good.
    impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second.pos);
    return it->second.image;
}

void TileLoader::fetch(const Request& request, std::weak_ptr<const void> guard,
                       std::function<void(bool, const QImage&)> done) {
    const QString name = request.name;
    auto waiting = impl_->inFlight.find(name);
    if (waiting != impl_->inFlight.end()) {
        waiting->second.push_back(Waiter{std::move(guard), std::move(done)});
        return;
    }
    // The listener is registered before any check, because finish() answers only names it finds in
    // inFlight; the early returns below depend on it.
    impl_->inFlight[name].push_back(Waiter{std::move(guard), std::move(done)});
    ++g_pendingEverywhere;

    const QUrl url(request.url);
    if (!url.isValid() || (request.carriesKey && !isSecureOrLoopback(url))) return impl_->finish(name, {});
    if (QImage img = impl_->fromDisk(name); !img.isNull()) return impl_->finish(name, img);

    QNetworkRequest req{url};
    // Qt's own caching is kept out because it would file the answer under the full address; toDisk
    // stores it by name instead.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setMaximumRedirectsAllowed(kMaxRedirects);
    // Tile services ask clients to name themselves: the app's own name and version.
    const QString app = QCoreApplication::applicationName(), version = QCoreApplication::applicationVersion();
    if (!app.isEmpty() && !version.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, QString(app + "/" + version));
    QNetworkReply* reply = impl_->nam.get(req);
    // The body is taken out as it comes, so neither the reply nor this buffer ever holds more
    // than a tile may have (and one read's worth).
    reply->setReadBufferSize(kReadBufferBytes);
    auto body = std::make_shared<QByteArray>();
    // The buffer stops at 2097153 bytes, one past the limit, which is enough to show that the
    // answer is too large.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        *body += reply->read(kMaxTileBytes + 1 - body->size());
        if (body->size() > kMaxTileBytes) reply->abort();
    });
    // A declared length over the limit ends the load before the body arrives. Without a usable
    // length, the count in readyRead decides.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        bool known = false;
        const qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > kMaxTileBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl& to) {
        if (sameOrigin(url, to)) emit reply->redirectAllowed();
        else reply->abort();
    });
    // Limits the whole load, not just a silence. Aborting emits finished, so the listeners still
    // hear of the failure; with reply as context, the timer cannot outlive it.
    QTimer::singleShot(impl_->options.timeoutMs, reply, [reply] { reply->abort(); });

    Impl* impl = impl_.get();
    const auto alive = impl_->life.guard();
    QObject::connect(reply, &QNetworkReply::finished, reply, [impl, alive, reply, name, body] {
        reply->deleteLater();
        if (alive.expired()) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage img;
        // A missing status reads as 0 and fails, as does an aborted load through its error.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            *body += reply->read(kMaxTileBytes + 1 - body->size());
            img = decodeTile(*body);
            // A no-store answer still reaches the listeners and the memory cache, but not the
            // disk.
            const bool mayKeep = !reply->rawHeader("Cache-Control").toLower().contains("no-store");
            if (!img.isNull() && mayKeep) impl->toDisk(name, *body);
        }
        impl->finish(name, img);
    });
}

// Counts names, not listeners: two askers for one tile make 1.
int TileLoader::pending() const { return int(impl_->inFlight.size()); }
int TileLoader::pendingEverywhere() { return g_pendingEverywhere; }
int TileLoader::memoryCount() const { return int(impl_->memory.size()); }

}  // namespace qv
