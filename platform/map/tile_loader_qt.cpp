// Tile loading through QNetworkAccessManager with QNetworkDiskCache and an LRU of decoded tiles.
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/app/settings.h"
#include "platform/map/tile_loader.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {
int g_pendingEverywhere = 0;

struct Waiter {
    std::weak_ptr<const void> guard;
    std::function<void(bool, const QImage&)> done;
};

// A tile picture is small; anything larger than this is not one and is not decoded.
constexpr int kMaxTileSide = 1024;
constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;

QImage decodeTile(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide) return {};
    QImage img = reader.read();
    if (img.isNull()) return {};
    if (img.size() != QSize(TileLoader::kTileSize, TileLoader::kTileSize))
        img = img.scaled(TileLoader::kTileSize, TileLoader::kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
}  // namespace

struct TileLoader::Impl {
    Options options;
    QNetworkAccessManager nam;
    std::list<QString> lru;  // most recent first
    struct Entry {
        QImage image;
        std::list<QString>::iterator pos;
    };
    std::unordered_map<QString, Entry> memory;
    std::unordered_map<QString, std::vector<Waiter>> inFlight;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void remember(const QString& url, const QImage& img) {
        if (options.memoryTiles <= 0) return;
        auto it = memory.find(url);
        if (it != memory.end()) {
            lru.erase(it->second.pos);
            memory.erase(it);
        }
        lru.push_front(url);
        memory.emplace(url, Entry{img, lru.begin()});
        while (int(memory.size()) > options.memoryTiles) {
            memory.erase(lru.back());
            lru.pop_back();
        }
    }
};

TileLoader::TileLoader(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!impl_->options.diskCacheDir.isEmpty()) {
        auto* disk = new QNetworkDiskCache(&impl_->nam);
        disk->setCacheDirectory(impl_->options.diskCacheDir);
        disk->setMaximumCacheSize(impl_->options.diskCacheBytes);
        impl_->nam.setCache(disk);  // the manager owns it
    }
}

TileLoader::~TileLoader() {
    *impl_->alive = false;
    g_pendingEverywhere -= int(impl_->inFlight.size());
    impl_->inFlight.clear();
}

std::shared_ptr<TileLoader> TileLoader::shared() {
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

QImage TileLoader::cached(const QString& url) {
    auto it = impl_->memory.find(url);
    if (it == impl_->memory.end()) return {};
    impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second.pos);
    return it->second.image;
}

void TileLoader::fetch(const QString& url, std::weak_ptr<const void> guard, std::function<void(bool, const QImage&)> done) {
    auto waiting = impl_->inFlight.find(url);
    if (waiting != impl_->inFlight.end()) {
        waiting->second.push_back(Waiter{std::move(guard), std::move(done)});
        return;
    }
    impl_->inFlight[url].push_back(Waiter{std::move(guard), std::move(done)});
    ++g_pendingEverywhere;

    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Tile services ask clients to name themselves: the app's own name and version.
    const QString app = QCoreApplication::applicationName(), version = QCoreApplication::applicationVersion();
    if (!app.isEmpty() && !version.isEmpty()) req.setHeader(QNetworkRequest::UserAgentHeader, QString(app + "/" + version));
    QNetworkReply* reply = impl_->nam.get(req);
    Impl* impl = impl_.get();
    std::weak_ptr<bool> alive = impl_->alive;
    QObject::connect(reply, &QNetworkReply::finished, reply, [impl, alive, reply, url] {
        reply->deleteLater();
        if (alive.expired()) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage img;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const QByteArray body = reply->read(kMaxTileBytes);
            if (reply->atEnd()) img = decodeTile(body);
        }
        const bool ok = !img.isNull();
        if (ok) impl->remember(url, img);
        auto node = impl->inFlight.extract(url);
        --g_pendingEverywhere;
        if (node.empty() || !Runtime::installed()) return;
        std::vector<Waiter> waiters = std::move(node.mapped());
        rt().scheduler().post([waiters = std::move(waiters), ok, img] {
            for (const auto& w : waiters)
                if (!w.guard.expired()) w.done(ok, img);
        });
    });
}

int TileLoader::pending() const { return int(impl_->inFlight.size()); }
int TileLoader::pendingEverywhere() { return g_pendingEverywhere; }
int TileLoader::memoryCount() const { return int(impl_->memory.size()); }

void TileLoader::clearMemory() {
    impl_->memory.clear();
    impl_->lru.clear();
}

}  // namespace qv
