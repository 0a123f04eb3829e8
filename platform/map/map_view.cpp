// The slippy map view: Web Mercator tile layout, shapes and their stacking, dragging.
#include "platform/map/map_view.h"
#include "platform/net/http_client.h"

#include <QHostAddress>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "platform/app/settings.h"
#include "platform/app/trace.h"
#include "platform/display/stage.h"
#include "platform/map/tile_loader.h"
#include "platform/runtime.h"

namespace qv {

namespace {

// Keeps the map's middle as a point in Web Mercator world pixels and derives the picture from it.
// setCenter() and dragBy() move that point, then updateTiles() finds the tiles that cover the view
// and placeAllMarkers() shifts the marker objects. Tiles not at hand are fetched through the
// loader, whose callbacks fill the same tile map that paintSelf() draws. Rectangles and lines are
// projected anew at each paint, while markers are child display objects with positions of their
// own. Until a first valid setCenter(), only the background is painted.
constexpr double kEarthRadiusMiles = 3963.205;
// At this latitude the projected y meets the edge of the square world; nearer the poles it would
// run off to infinity.
constexpr double kMaxMercatorLat = 85.0511287798;
constexpr int kTile = TileLoader::kTileSize;
const QColor kBackground(0xE4, 0xE2, 0xDE);

double roundTo6(double v) { return std::round(v * 1e6) / 1e6; }

// Towards the lower value, but a number that already has 6 decimals (up to the binary noise of
// its scaling) stays as it is: 41.3833 must not become 41.383299.
double floorTo6(double v) {
    const double scaled = v * 1e6;
    const double nearest = std::round(scaled);
    if (std::abs(scaled - nearest) < 1e-6) return nearest / 1e6;
    // Lower also means lower for negative numbers: -0.1234567 becomes -0.123457, not -0.123456.
    return std::floor(scaled) / 1e6;
}

// The world is one tile across at zoom 0 and doubles with each level, so zoom 3 is 8 tiles across.
double worldSize(int zoom) { return double(kTile) * double(1 << zoom); }

// Latitude 0, longitude 0 lands at n / 2 both ways, and y grows southward as on the screen.
// Latitude is clamped but longitude is not. NaN passes through the clamp, so users of the result
// have to test for finite values.
QPointF worldPixel(LatLng p, int zoom) {
    const double n = worldSize(zoom);
    const double lat = std::clamp(p.lat, -kMaxMercatorLat, kMaxMercatorLat) * std::numbers::pi / 180.0;
    const double x = (p.lng + 180.0) / 360.0 * n;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * n;
    return {x, y};
}

// The inverse of worldPixel(): y = 0 gives atan(sinh(pi)), about 85.0511 degrees, which is the
// northern limit again.
LatLng fromWorld(QPointF w, int zoom) {
    const double n = worldSize(zoom);
    const double lng = w.x() / n * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * w.y() / n))) * 180.0 / std::numbers::pi;
    return {lat, lng};
}

// The neutral picture of a tile that could not be loaded: the run goes on over it.
const QImage& placeholderTile() {
    // Drawn once, on first use, and shared from then on.
    static const QImage img = [] {
        QImage t(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
        t.fill(kBackground);
        QPainter p(&t);
        p.setPen(QPen(QColor(0xD2, 0xCF, 0xCA), 1));
        // The lines start at 0 and stop short of kTile, so two placeholders side by side do not
        // double the line where they meet.
        for (int i = 0; i < kTile; i += 32) {
            p.drawLine(i, 0, i, kTile);
            p.drawLine(0, i, kTile, i);
        }
        return t;
    }();
    return img;
}

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

// Six decimals of a degree are about 11 cm from north to south.
LatLng LatLng::make(double lat, double lng) { return {roundTo6(lat), roundTo6(lng)}; }

// Reads latitude and longitude in turn and stops at the first part that is not a finite number,
// keeping what came before. "41.1, 2.1, 41.2" gives one place, as the odd number is dropped; an
// empty text gives none.
std::vector<LatLng> coordinatesFromText(const QString& text) {
    std::vector<double> numbers;
    for (const QString& part : text.split(',')) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) break;
        numbers.push_back(v);
    }
    std::vector<LatLng> out;
    // Written as i + 1 < size because size - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) out.push_back(LatLng::make(numbers[i], numbers[i + 1]));
    return out;
}

// Adds up the great-circle lengths of the legs by the spherical law of cosines. One degree of
// latitude comes to about 69.17 miles; a path of no points or one point gives 0.
double pathLengthMiles(const std::vector<LatLng>& path) {
    double miles = 0;
    constexpr double rad = std::numbers::pi / 180.0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double p1 = path[i - 1].lat * rad, p2 = path[i].lat * rad;
        const double dl = (path[i].lng - path[i - 1].lng) * rad;
        // Rounding can push the cosine a hair past 1 for two equal points; acos would give NaN.
        const double c =
            std::clamp(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl), -1.0, 1.0);
        miles += std::acos(c) * kEarthRadiusMiles;
    }
    return miles;
}

ImageMarker::ImageMarker(LatLng at, std::shared_ptr<DisplayObject> object)
    : at_(LatLng::make(at.lat, at.lng)), object_(std::move(object)) {}

// The flag is kept even without an object or a map; addShape() applies it to the object again.
void ImageMarker::setVisible(bool v) {
    visible_ = v;
    if (object_) object_->setVisible(v);
}

RectangleOverlay::RectangleOverlay(LatLng a, LatLng b, Style style)
    : a_(LatLng::make(a.lat, a.lng)), b_(LatLng::make(b.lat, b.lng)), style_(std::move(style)) {}

// The value is stored as given and clamped to 0..1 only when painted. Off a map view_ is null and
// there is nobody to tell.
void RectangleOverlay::setFillAlpha(double a) {
    style_.fillAlpha = a;
    if (view_) view_->shapeChanged();
}

LineOverlay::LineOverlay(std::vector<LatLng> points, double widthPx, QColor colour, double alpha)
    : points_(std::move(points)), width_(widthPx), colour_(colour), alpha_(alpha) {
    for (auto& p : points_) p = LatLng::make(p.lat, p.lng);
}

struct MapView::Impl {
    QString key;
    QString tmpl;
    bool tilesAllowed = true;
    std::shared_ptr<TileLoader> loader;
    double w = 480, h = 480;
    QPointF world;  // the view's middle in world pixels at the present zoom
    enum class State { Loading, Loaded, Failed };
    struct Tile {
        QImage image;
        State state = State::Loading;
    };
    using Key = std::tuple<int, int, int>;  // zoom, column, row (column not wrapped)
    std::map<Key, Tile> tiles;              // the tiles the view shows now
    std::vector<std::shared_ptr<MapShape>> overlays;
    std::vector<std::shared_ptr<ImageMarker>> markers;
    // Counts arrivals, not distinct tiles: one that leaves the view and is found in the cache on
    // its return counts again.
    int loaded = 0;
    int failed = 0;
    // Limits the trace to one line per view, however many tiles fail.
    bool failureTraced = false;
    bool dragging = false;
    QPointF dragLast;
    Subscription touchMove, touchEnd;  // while the map is dragged

    bool carriesKey() const { return !key.isEmpty() && tmpl.contains("{key}"); }

    // The address asked for: the key is percent-encoded, so whatever it holds stays one value
    // in the place the template gives it and cannot change where the request goes.
    TileLoader::Request request(int z, int x, int y) const {
        QString at = QString(tmpl)
                         .replace("{z}", QString::number(z))
                         .replace("{x}", QString::number(x))
                         .replace("{y}", QString::number(y));
        TileLoader::Request r;
        // The name under which the cache is asked: the same address with the key left out, so the
        // key does not become part of it.
        r.name = QString(at).replace("{key}", QString());
        r.url = at.replace("{key}", QString::fromLatin1(QUrl::toPercentEncoding(key)));
        r.carriesKey = carriesKey();
        return r;
    }

    // A key must not cross the network in clear text: plain http only to this machine.
    bool safe() const { return !carriesKey() || isSecureOrLoopback(QUrl(request(0, 0, 0).url)); }
};

MapView::MapView(QString serviceKey, QString tileTemplate, std::shared_ptr<TileLoader> loader)
    : impl_(std::make_unique<Impl>()) {
    setName("mapView");
    impl_->key = std::move(serviceKey);
    impl_->tmpl = std::move(tileTemplate);
    // Comes after key and template are set, because safe() builds a sample address from both. An
    // empty template also means no tiles, but without a trace.
    impl_->tilesAllowed = !impl_->tmpl.isEmpty() && impl_->safe();
    if (!impl_->tmpl.isEmpty() && !impl_->tilesAllowed)
        trace("map: the tile address must use https when it carries the service key; no tiles are loaded");
    impl_->loader = loader ? std::move(loader) : TileLoader::shared();
    // The handler lives in this object, so it never outlives it.
    onTouchBegin([this](QPointF p) {
        // A touch that begins during a drag does not start another one or move its reference
        // point.
        if (!centred_ || impl_->dragging || !Runtime::installed()) return;
        impl_->dragging = true;
        impl_->dragLast = p;
        Stage& stage = rt().stage();
        impl_->touchMove = stage.addTouchMoveListener([this](QPointF q) {
            if (!impl_->dragging) return;
            dragBy(q - impl_->dragLast);
            impl_->dragLast = q;
        });
        impl_->touchEnd = stage.addTouchEndListener([this](QPointF q) {
            if (!impl_->dragging) return;
            // The finger may lift at a new point, so the last stretch is applied as well.
            dragBy(q - impl_->dragLast);
            impl_->dragging = false;
            impl_->touchMove.reset();
            impl_->touchEnd.reset();  // this very listener: nothing of it is used afterwards
        });
    });
}

MapView::~MapView() {
    // Shapes may be held elsewhere and outlive the map; setFillAlpha() and addShape() would follow
    // a stale view_.
    for (auto& s : impl_->overlays) s->view_ = nullptr;
    for (auto& m : impl_->markers) m->view_ = nullptr;
}

std::shared_ptr<MapView> MapView::fromSettings() {
    const Settings& s = rt().settings();
    return std::make_shared<MapView>(s.value("mapServiceKey"), s.value("mapTileAddress"));
}

void MapView::setSize(double w, double h) {
    // The order of the arguments matters for NaN: the comparison fails and max keeps its first
    // argument, 1.
    impl_->w = std::max(1.0, w);
    impl_->h = std::max(1.0, h);
    if (centred_) {
        updateTiles();
        placeAllMarkers(false);
    }
    touchContent();
}

double MapView::viewWidth() const { return impl_->w; }
double MapView::viewHeight() const { return impl_->h; }

// The test is written as a negation so that NaN, which fails both comparisons, is turned away too.
// A zoom out of range is clamped instead.
void MapView::setCenter(LatLng centre, int zoom) {
    // A coordinate that is no place on earth changes nothing.
    if (!(std::abs(centre.lat) <= 90 && std::abs(centre.lng) <= 180)) return;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    centre_ = {floorTo6(centre.lat), floorTo6(centre.lng)};
    impl_->world = worldPixel(centre_, zoom_);
    centred_ = true;
    // A re-centre gives tiles that failed another chance.
    std::erase_if(impl_->tiles, [](const auto& kv) { return kv.second.state == Impl::State::Failed; });
    // Has to follow the erase, because updateTiles() carries over a tile it already holds in
    // whatever state it is. That is also why a drag does not retry failed tiles still in view.
    updateTiles();
    placeAllMarkers(true);
    touchContent();
}

bool MapView::dragging() const { return impl_->dragging; }

void MapView::dragBy(QPointF stageDelta) {
    if (stageDelta.isNull()) return;
    // The finger moves in stage pixels; the map moves in the view's own pixels.
    const QTransform toStage = stage() ? transformTo(stage()) : localTransform();
    const QTransform inv = toStage.inverted();
    // Mapping two points and subtracting cancels the translation and leaves scale and rotation. If
    // the map is shown at twice its size, a finger move of 10 stage pixels gives 5 here.
    const QPointF local = inv.map(stageDelta) - inv.map(QPointF(0, 0));
    // Subtracted, because the land follows the finger: a move to the right brings what lies
    // further west into the middle.
    impl_->world -= local;
    const double n = worldSize(zoom_);
    // fmod keeps the sign of its first argument, hence the added n and the second fmod: with n =
    // 1024, x = -10 becomes 1014.
    impl_->world.setX(std::fmod(std::fmod(impl_->world.x(), n) + n, n));  // round the world east and west
    impl_->world.setY(std::clamp(impl_->world.y(), 0.0, n));
    const LatLng c = fromWorld(impl_->world, zoom_);
    // Only the reported centre is rounded. The world point keeps its full precision, so many small
    // drags do not pile up rounding errors.
    centre_ = {floorTo6(c.lat), floorTo6(c.lng)};
    updateTiles();
    placeAllMarkers(false);
    touchContent();
}

// Builds a new tile map holding just the tiles the view covers. Tiles already held move over with
// their state, cached ones are filled in at once, and the rest are entered as Loading and fetched.
// Tiles out of view are dropped with the old map.
void MapView::updateTiles() {
    Impl& d = *impl_;
    const int z = zoom_;
    const int n = 1 << z;
    const int x0 = int(std::floor((d.world.x() - d.w / 2) / kTile));
    // The 1e-9 stops an edge lying exactly on a tile border from taking in one column more: an
    // edge at 3 * kTile gives column 2. Columns may be negative or beyond n - 1, while rows are
    // cut to the world because nothing lies past its top and bottom.
    const int x1 = int(std::floor((d.world.x() + d.w / 2 - 1e-9) / kTile));
    const int y0 = std::max(0, int(std::floor((d.world.y() - d.h / 2) / kTile)));
    const int y1 = std::min(n - 1, int(std::floor((d.world.y() + d.h / 2 - 1e-9) / kTile)));
    std::map<Impl::Key, Impl::Tile> next;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Impl::Key k{z, x, y};
            if (auto it = d.tiles.find(k); it != d.tiles.end()) {
                next.emplace(k, std::move(it->second));
                continue;
            }
            Impl::Tile t;
            if (!d.tilesAllowed) {
                // No fetch will follow, so a Loading state would have no end. These tiles are not
                // added to the failed count.
                t.state = Impl::State::Failed;
                next.emplace(k, t);
                continue;
            }
            // At zoom 2, where n is 4, column -1 asks for tile 3 and column 4 for tile 0. The map
            // key keeps the unwrapped column, so a wide view can show the same tile twice.
            const int wrapped = ((x % n) + n) % n;
            const TileLoader::Request request = d.request(z, wrapped, y);
            t.image = d.loader->cached(request.name);
            if (!t.image.isNull()) {
                t.state = Impl::State::Loaded;
                ++d.loaded;
                next.emplace(k, t);
                continue;
            }
            next.emplace(k, t);
            d.loader->fetch(request, guard(), [this, k](bool ok, const QImage& img) {
                Impl& dd = *impl_;
                auto it = dd.tiles.find(k);
                // A tile that left the view and came back while loading is fetched twice; the
                // first answer settles it and the second ends here.
                if (it == dd.tiles.end() || it->second.state != Impl::State::Loading) return;  // no longer shown
                if (ok) {
                    it->second.image = img;
                    it->second.state = Impl::State::Loaded;
                    ++dd.loaded;
                } else {
                    it->second.state = Impl::State::Failed;
                    ++dd.failed;
                    if (!dd.failureTraced) {
                        dd.failureTraced = true;
                        trace("map: a tile could not be loaded; it shows as blank");
                    }
                }
                touchContent();
            });
        }
    }
    // The fetch callbacks look tiles up in this map, so the new entries can be found only from
    // here on.
    d.tiles = std::move(next);
}

// The place in the middle of the view comes out at (w / 2, h / 2). Depends on zoom_ and the world
// point, so both must be up to date before markers are placed.
QPointF MapView::pixelOf(LatLng p) const {
    return worldPixel(p, zoom_) - impl_->world + QPointF(impl_->w / 2, impl_->h / 2);
}

void MapView::placeMarker(ImageMarker& m, bool measure) {
    DisplayObject* o = m.object_.get();
    if (!o) return;
    // Without measure the size taken earlier is kept, so a drag does not shift a marker whose
    // object has changed size since. An empty size is taken again each time.
    if (measure || m.size_.isEmpty()) m.size_ = QSizeF(o->width(), o->height());
    QPointF px = pixelOf(m.at_);
    if (!std::isfinite(px.x()) || !std::isfinite(px.y())) px = QPointF(-1e6, -1e6);  // no place: out of sight
    // Centres the object on its place: 20 by 10 at pixel (100, 50) gets position (90, 45).
    o->setPosition(px.x() - m.size_.width() / 2, px.y() - m.size_.height() / 2);
}

void MapView::placeAllMarkers(bool measure) {
    for (auto& m : impl_->markers) placeMarker(*m, measure);
}

// A shape is on one map at a time: adding it here takes it off another, and adding it twice
// changes nothing.
void MapView::addShape(const std::shared_ptr<MapShape>& shape) {
    if (!shape || shape->view_ == this) return;
    if (shape->view_) shape->view_->removeShape(shape.get());
    // Set after the removal above, which resets view_ to null.
    shape->view_ = this;
    if (auto marker = std::dynamic_pointer_cast<ImageMarker>(shape)) {
        impl_->markers.push_back(marker);
        if (auto& o = marker->object_) {
            // Touches on a marker fall through to the map, which drags.
            o->setMouseEnabled(false);
            o->setVisible(marker->visible_);
            addChild(o);
            placeMarker(*marker, true);
        }
    } else {
        impl_->overlays.push_back(shape);
    }
    touchContent();
}

void MapView::removeShape(const std::shared_ptr<MapShape>& shape) { removeShape(shape.get()); }

void MapView::removeShape(MapShape* shape) {
    if (!shape || shape->view_ != this) return;
    // Cleared before the erase, which may drop the last reference and destroy the shape.
    shape->view_ = nullptr;
    // Recent shapes are the ones removed most, so search from the top; an overlay never walks
    // the markers (a long run leaves thousands of them).
    auto& ms = impl_->markers;
    if (dynamic_cast<ImageMarker*>(shape)) {
        for (auto it = ms.rbegin(); it != ms.rend(); ++it) {
            if (it->get() != shape) continue;
            if ((*it)->object_) removeChild((*it)->object_.get());
            // A reverse iterator's base() lies one past its element, so stepping on by one first
            // gives the forward iterator to the element itself.
            ms.erase(std::next(it).base());
            touchContent();
            return;
        }
        return;
    }
    auto& os = impl_->overlays;
    for (auto it = os.rbegin(); it != os.rend(); ++it) {
        if (it->get() != shape) continue;
        os.erase(std::next(it).base());
        touchContent();
        return;
    }
}

// Membership is read from view_ alone, so addShape() and removeShape() must keep it in step with
// the lists.
bool MapView::contains(const MapShape* shape) const { return shape && shape->view_ == this; }

// Overlays come first and markers after them, each group in the order of adding.
std::vector<std::shared_ptr<MapShape>> MapView::shapes() const {
    std::vector<std::shared_ptr<MapShape>> out(impl_->overlays.begin(), impl_->overlays.end());
    out.insert(out.end(), impl_->markers.begin(), impl_->markers.end());
    return out;
}

int MapView::tilesLoaded() const { return impl_->loaded; }
int MapView::tilesFailed() const { return impl_->failed; }

void MapView::shapeChanged() { touchContent(); }

QRectF MapView::selfBounds() const { return QRectF(0, 0, impl_->w, impl_->h); }

bool MapView::drawsChild(const DisplayObject& child) const {
    // A turning child is projected beyond its flat bounds: always drawn.
    if (child.rotationY() != 0) return true;
    return child.boundsInParent().intersects(selfBounds());
}

void MapView::paintSelf(QPainter& p) {
    const Impl& d = *impl_;
    const QRectF bounds(0, 0, d.w, d.h);
    // The clip stays set for the children too (the renderer restores the painter after them),
    // so markers near the edge are cut at the view's edge like the tiles.
    p.setClipRect(bounds, Qt::IntersectClip);
    p.fillRect(bounds, kBackground);
    if (!centred_) return;
    // Whole-pixel tile origins: the tiles meet without seams and blit without resampling.
    const QPointF origin(std::round(d.w / 2 - d.world.x()), std::round(d.h / 2 - d.world.y()));
    for (const auto& [k, t] : d.tiles) {
        // The column is the unwrapped one, so a column of -1 falls just left of column 0.
        const QPointF at(origin.x() + std::get<1>(k) * kTile, origin.y() + std::get<2>(k) * kTile);
        // Tiles still loading get the placeholder too, not only failed ones.
        p.drawImage(at, t.state == Impl::State::Loaded ? t.image : placeholderTile());
    }
    // Keeps the pen, brush and antialiasing set below from reaching the children; the clip was set
    // before this and stays.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& s : d.overlays) {
        if (auto* r = dynamic_cast<const RectangleOverlay*>(s.get())) {
            const auto& st = r->style();
            const QPointF a = pixelOf(r->cornerA()), b = pixelOf(r->cornerB());
            if (!finite(a) || !finite(b)) continue;
            // The corners may be any two opposite ones, so the rectangle can come out with
            // negative width or height until normalized.
            const QRectF rect = QRectF(a, b).normalized();
            QColor fill = st.fillColour;
            fill.setAlphaF(float(std::clamp(st.fillAlpha, 0.0, 1.0)));
            QPen pen(Qt::NoPen);
            if (st.borderWidth > 0 && st.borderAlpha > 0) {
                QColor c = st.borderColour;
                c.setAlphaF(float(std::clamp(st.borderAlpha, 0.0, 1.0)));
                pen = QPen(c, st.borderWidth);
            }
            p.setPen(pen);
            // A fill so faint that its 8-bit alpha is 0 is left out altogether.
            p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.drawRect(rect);
        } else if (auto* l = dynamic_cast<const LineOverlay*>(s.get())) {
            if (l->points().size() < 2 || l->alpha() <= 0 || l->widthPx() <= 0) continue;
            QPolygonF poly;
            for (const auto& pt : l->points())
                if (const QPointF q = pixelOf(pt); finite(q)) poly << q;
            // Counted again because points without a finite position were skipped; the line joins
            // their neighbours directly.
            if (poly.size() < 2) continue;
            QColor c = l->colour();
            c.setAlphaF(float(std::clamp(l->alpha(), 0.0, 1.0)));
            p.setPen(QPen(c, l->widthPx(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly);
        }
    }
    p.restore();
}

}  // namespace qv
