#pragma once

#include "BusyMachine.h"
#include "PluginTestSupport.h"

#include <QColor>
#include <QDir>
#include <QGeoCoordinate>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

// A QML Map on the plugin in a window of its own, as the map view tests drive it.
namespace MapViewTestSupport {

using Engine = QGeoTiledMappingManagerEngineGenericOnlineMap;

/// The edge of one tile on screen, in pixels: the engines' tile size setting.
constexpr int tileSide = 256;

/**
 * A new window of @p size with "qrc:/qml/MapView.qml" (whose Map is named
 * "mapRoot"), once its engine has announced itself to @p catcher; null after
 * ten seconds without. The engine is stored in @p engine.
 */
inline std::unique_ptr<QQuickView> openMapWindow(PluginTestSupport::EngineCatcher &catcher, Engine **engine,
                                                 const QSize &size = QSize(2 * tileSide, 2 * tileSide))
{
    const int known = catcher.engines.size();
    auto view = std::make_unique<QQuickView>();
    view->setSource(QUrl(QStringLiteral("qrc:/qml/MapView.qml")));
    view->rootObject()->setSize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get(), BusyMachine::TimeoutMs))
        return nullptr;
    if (!QTest::qWaitFor([&] { return catcher.engines.size() != known; }, BusyMachine::TimeoutMs))
        return nullptr;
    *engine = catcher.engines.last();
    return view;
}

inline QQuickItem *mapItem(QQuickView &view)
{
    return view.rootObject()->findChild<QQuickItem *>(QStringLiteral("mapRoot"));
}

/// The point (@p x, @p y), in tile numbers at @p zoom, as a coordinate: a tile's corner for whole numbers.
inline QGeoCoordinate tileCorner(int zoom, double x, double y)
{
    const double tiles = std::ldexp(1.0, zoom);
    return QGeoCoordinate(std::atan(std::sinh(M_PI * (1.0 - 2.0 * y / tiles))) * 180.0 / M_PI,
                          x / tiles * 360.0 - 180.0);
}

/**
 * Moves the map so that the tiles from (@p left, @p top) at @p zoom fill the
 * window exactly, each on its own 256-pixel square.
 */
inline void showTileBlock(QQuickView &view, int zoom, int left, int top)
{
    QQuickItem *map = mapItem(view);
    map->setProperty("zoomLevel", zoom);
    map->setProperty("center", QVariant::fromValue(tileCorner(zoom, left + view.width() / (2.0 * tileSide),
                                                              top + view.height() / (2.0 * tileSide))));
}

/// @p item drawn into an image, kept as @p name in the test output folder; null when it failed.
inline QImage grabItem(QQuickItem *item, const QString &name)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return QImage();
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(BusyMachine::TimeoutMs))
        return QImage();
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    result->saveToFile(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

/// The map of @p view drawn into an image, see grabItem().
inline QImage grabMap(QQuickView &view, const QString &name)
{
    return grabItem(mapItem(view), name);
}

/**
 * The share of pixels of two images of one size whose colours differ by more
 * than @p tolerance in any channel; 1 for images of different sizes.
 */
inline double differingShare(const QImage &first, const QImage &second, int tolerance = 0)
{
    if (first.isNull() || first.size() != second.size())
        return 1;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            differing += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                    || std::abs(qBlue(p) - qBlue(q)) > tolerance
                ? 1
                : 0;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

/// Whether every pixel of @p image has one colour: a tile left blank.
inline bool isUniform(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

/// The tile at column @p column and row @p row of a grab of a tile block.
inline QImage tileOf(const QImage &block, int column, int row)
{
    return block.copy(column * tileSide, row * tileSide, tileSide, tileSide);
}

} // namespace MapViewTestSupport
