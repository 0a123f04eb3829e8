#pragma once
// Loads map tile pictures over HTTP with a bounded in-memory cache and an on-disk HTTP cache.
//
// Answers come later through the scheduler, never inside fetch(), and only while the asker's
// guard lives. Pictures are decoded once, when they arrive, into the format the painter blits
// fastest, so drawing a tile never decodes. Addresses may carry a service key: nothing here
// traces them, and both caches keep a tile under its name, an address without the key.
//
// A tile answer is read only up to a small limit and a load that takes too long is given up:
// a hostile or stalled tile server costs a blank tile, never the app's memory. A redirect is
// followed only within the origin (scheme, host and port) of the address asked for.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class TileLoader {
public:
    static constexpr int kTileSize = 256;

    struct Options {
        int memoryTiles = 200;  // decoded tiles kept in memory, least recently used dropped
        QString diskCacheDir;   // empty: no disk cache
        qint64 diskCacheBytes = 64LL * 1024 * 1024;
        int timeoutMs = 20000;  // a tile not in by then is failed
    };

    // A tile answer larger than this is not a tile: the load stops as soon as it passes it.
    static constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;

    struct Request {
        QString url;              // the address asked for (may carry the service key)
        QString name;             // what the caches know the tile by: the address without the key
        bool carriesKey = false;  // then only https, or plain http to this machine, is used
    };

    explicit TileLoader(Options options);
    ~TileLoader();
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    // The loader the map views share while any of them lives. Its disk cache lies in the
    // folder the setting mapTileCache names ("none": no disk cache), else in the app's cache
    // folder.
    static std::shared_ptr<TileLoader> shared();

    // The tile of that name already in memory (a null image when it is not), marked as recently used.
    QImage cached(const QString& name);
    // Fetches a tile (from the disk cache when it holds it); done(ok, image) runs in a later
    // scheduler pass unless the guard expired. Asking again for a tile on its way adds a
    // listener; it is fetched once.
    void fetch(const Request& request, std::weak_ptr<const void> guard,
               std::function<void(bool ok, const QImage& image)> done);

    int pending() const;             // tiles on their way from this loader
    static int pendingEverywhere();  // from every loader (tests wait for 0)
    int memoryCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
