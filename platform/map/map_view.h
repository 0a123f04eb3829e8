#pragma once
// A slippy street map: 256-pixel Web Mercator tiles at zoom 13 to 18 in a view of set size.
//
// The view is a display object. Shapes stack as tiles, then overlays, then markers, each in the
// order added. Coordinates made from two numbers are rounded to 6 decimals; the view rounds its
// centre down to 6 decimals. Tiles load asynchronously; a tile that fails shows a neutral
// placeholder and nothing else changes. Tile addresses carry the service key and are never traced.

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "platform/display/display_object.h"

namespace qv {

class TileLoader;

struct LatLng {
    double lat = 0;
    double lng = 0;
    // Rounded to the nearest 0.000001 degree, as every coordinate the map makes.
    static LatLng make(double lat, double lng);
    bool operator==(const LatLng&) const = default;
};

// Coordinates from text of comma-separated numbers taken in pairs, latitude first
// ("41.3833,2.1393,41.3837,2.1393"). A trailing odd number or a non-number ends the list.
std::vector<LatLng> coordinatesFromText(const QString& text);

// Great-circle length of a path in miles: spherical law of cosines, earth radius 3963.205 miles,
// summed over consecutive points.
double pathLengthMiles(const std::vector<LatLng>& path);

class MapView;

// A shape on the map: marker or overlay.
class MapShape {
public:
    virtual ~MapShape() = default;
    bool onMap() const { return view_ != nullptr; }

protected:
    friend class MapView;
    MapView* view_ = nullptr;
};

// Shows a display object (a new library clip) centred on a coordinate at a fixed pixel size:
// its origin half its width left of and half its height above the coordinate's pixel.
class ImageMarker : public MapShape {
public:
    ImageMarker(LatLng at, std::shared_ptr<DisplayObject> object);
    LatLng position() const { return at_; }
    DisplayObject* object() const { return object_.get(); }
    void setVisible(bool v);
    bool visible() const { return visible_; }

private:
    friend class MapView;
    LatLng at_;
    std::shared_ptr<DisplayObject> object_;
    bool visible_ = true;
    QSizeF size_;  // measured when placed, so the marker keeps its pixel size
};

class RectangleOverlay : public MapShape {
public:
    struct Style {
        double borderWidth = 0;
        QColor borderColour = Qt::black;
        double borderAlpha = 0;
        QColor fillColour = Qt::yellow;
        double fillAlpha = 0;
    };
    // Two opposite corners (any two: the rectangle spans them).
    RectangleOverlay(LatLng a, LatLng b, Style style);
    void setFillAlpha(double a);  // shows at once
    const Style& style() const { return style_; }
    LatLng cornerA() const { return a_; }
    LatLng cornerB() const { return b_; }

private:
    LatLng a_, b_;
    Style style_;
};

class LineOverlay : public MapShape {
public:
    LineOverlay(std::vector<LatLng> points, double widthPx, QColor colour, double alpha);
    const std::vector<LatLng>& points() const { return points_; }
    double widthPx() const { return width_; }
    QColor colour() const { return colour_; }
    double alpha() const { return alpha_; }

private:
    std::vector<LatLng> points_;
    double width_;
    QColor colour_;
    double alpha_;
    friend class MapView;
};

class MapView : public DisplayObject {
public:
    static constexpr int kMinZoom = 13;
    static constexpr int kMaxZoom = 18;

    // serviceKey: the map provider's key (setting mapServiceKey); tileTemplate: the tile address
    // with {z}, {x}, {y} and {key} (setting mapTileAddress). Tiles come through the shared
    // loader unless one is given. A template that would send a key in clear text to another
    // machine (http to anything but loopback) loads no tiles.
    MapView(QString serviceKey, QString tileTemplate, std::shared_ptr<TileLoader> loader = nullptr);
    ~MapView() override;
    // A view with the key and the tile address from the settings mapServiceKey and mapTileAddress.
    static std::shared_ptr<MapView> fromSettings();

    // 480 x 480 unless set. May be called at any time; the centre stays at the middle.
    void setSize(double w, double h);
    double viewWidth() const;
    double viewHeight() const;
    // Shows the coordinate at the view's middle pixel at a whole zoom (13 to 18), at once.
    void setCenter(LatLng centre, int zoom);
    LatLng center() const { return centre_; }
    int zoom() const { return zoom_; }
    bool centred() const { return centred_; }

    // Adding a shape already shown changes nothing; removing one not shown changes nothing.
    void addShape(const std::shared_ptr<MapShape>& shape);
    void removeShape(const std::shared_ptr<MapShape>& shape);
    void removeShape(MapShape* shape);
    bool contains(const MapShape* shape) const;
    // Shapes bottom to top: overlays first, then markers.
    std::vector<std::shared_ptr<MapShape>> shapes() const;

    // Pixel of a coordinate in the view's own space at the present centre and zoom.
    QPointF pixelOf(LatLng p) const;

    // Dragging: a touch that begins on the view moves the map with the touch point until it
    // ends (the run keeps touches away with a block above the view when it wants no dragging).
    bool dragging() const;

    // Tiles loaded and failed so far (tests).
    int tilesLoaded() const;
    int tilesFailed() const;

    void paintSelf(QPainter& p) override;
    QRectF selfBounds() const override;
    bool hitSelf(QPointF local) const override { return selfBounds().contains(local); }
    // Markers wholly outside the view are not drawn (the view clips them away anyway), so a
    // long trail costs a frame only what lies in sight.
    bool drawsChild(const DisplayObject& child) const override;
    bool clipsChildren() const override { return true; }
    QRectF opaqueArea() const override { return selfBounds(); }
    // A trail's markers stand still once placed: they are drawn from cached pictures until the
    // view moves or zooms.
    bool cachesStillChildren() const override { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    LatLng centre_;
    int zoom_ = 17;
    bool centred_ = false;
    friend class ImageMarker;
    friend class RectangleOverlay;
    void shapeChanged();
    void placeMarker(ImageMarker& m, bool measure);
    void placeAllMarkers(bool measure);
    void updateTiles();
    void dragBy(QPointF stageDelta);
};

}  // namespace qv
