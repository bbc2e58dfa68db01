#ifndef MFSTANDARDRENDERER_H
#define MFSTANDARDRENDERER_H

#include "MFLatLong.h"
#include "MFPoint.h"
#include "MFRenderCallback.h"
#include "MFTag.h"

#include <QVector>

class MFGraphicFactory;
class MFMapDataStore;
class MFMapReadResult;
class MFShapeContainer;

/**
 * The engine's render callback: it walks the map data read for a tile, has
 * the render theme match every point of interest and way, and turns each
 * instruction call into a drawing order in the render context's current
 * layer or into a label in the context's label list.
 *
 * The renderer keeps no state per tile; everything a tile produces goes into
 * its render context. Without renderLabels no label of any kind is made,
 * only shapes.
 */
class MFStandardRenderer : public MFRenderCallback
{
public:
    /** The tag of the sea background drawn for tiles the map data marks as water. */
    static const MFTag TAG_NATURAL_WATER;

    MFStandardRenderer(const QSharedPointer<MFMapDataStore> &mapDatabase,
                       const QSharedPointer<MFGraphicFactory> &graphicFactory, bool renderLabels);

    const QSharedPointer<MFMapDataStore> &getMapDatabase() const { return mapDatabase; }
    /** The store's start position; invalid without a store. */
    MFLatLong getStartPosition() const;
    /** The store's start zoom level when it has one above 0; otherwise 12. */
    int getStartZoomLevel() const;
    /** The deepest zoom level rendered: 22. */
    int getZoomLevelMax() const;

    /**
     * Matches the points of interest, then the ways of @p mapReadResult (in
     * list order) against the theme, then the water background when the
     * result marks the tile as water. A null result draws nothing.
     */
    void processReadMapData(const QSharedPointer<MFRenderContext> &renderContext,
                            const QSharedPointer<MFMapReadResult> &mapReadResult);
    void renderPointOfInterest(const QSharedPointer<MFRenderContext> &renderContext,
                               const QSharedPointer<MFPointOfInterest> &poi);
    void renderWay(const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way);
    /** Matches a closed natural=water ring around the whole tile, on layer 0. */
    void renderWaterBackground(const QSharedPointer<MFRenderContext> &renderContext);
    /** The closed ring around a tile of @p tileSize, in tile pixels. */
    static QVector<MFPoint> getTilePixelCoordinates(int tileSize);
    /**
     * Whether the tile is drawn from map data: always when the theme has no
     * colour for outside the map, otherwise when the store supports the tile.
     */
    bool renderBitmap(const QSharedPointer<MFRenderContext> &renderContext) const;

    void renderArea(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &fill,
                    const QSharedPointer<MFPaint> &stroke, int level,
                    const QSharedPointer<MFPolylineContainer> &way) override;
    void renderAreaCaption(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                           int priority, const QString &caption, float horizontalOffset, float verticalOffset,
                           const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                           MFPosition::Position position, int maxTextWidth,
                           const QSharedPointer<MFPolylineContainer> &way) override;
    void renderAreaSymbol(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                          int priority, const QSharedPointer<MFBitmap> &symbol,
                          const QSharedPointer<MFPolylineContainer> &way) override;
    void renderPointOfInterestCaption(const QSharedPointer<MFRenderContext> &renderContext,
                                      MFDisplay::Display display, int priority, const QString &caption,
                                      float horizontalOffset, float verticalOffset,
                                      const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                      MFPosition::Position position, int maxTextWidth,
                                      const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderPointOfInterestCircle(const QSharedPointer<MFRenderContext> &renderContext, float radius,
                                     const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                     int level, const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderPointOfInterestSymbol(const QSharedPointer<MFRenderContext> &renderContext,
                                     MFDisplay::Display display, int priority, const QSharedPointer<MFBitmap> &symbol,
                                     const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderWay(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &stroke,
                   float dy, int level, const QSharedPointer<MFPolylineContainer> &way) override;
    void renderWaySymbol(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                         int priority, const QSharedPointer<MFBitmap> &symbol, float dy, bool alignCenter,
                         bool repeat, float repeatGap, float repeatStart, bool rotate,
                         const QSharedPointer<MFPolylineContainer> &way) override;
    void renderWayText(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                       int priority, const QString &text, float dy, const QSharedPointer<MFPaint> &fill,
                       const QSharedPointer<MFPaint> &stroke, bool repeat, float repeatGap, float repeatStart,
                       bool rotate, const QSharedPointer<MFPolylineContainer> &way) override;

protected:
    QSharedPointer<MFGraphicFactory> graphicFactory;
    QSharedPointer<MFMapDataStore> mapDatabase;
    bool renderLabels;

private:
    /** Appends a caption at @p anchor moved by the offsets. */
    void addCaption(const QSharedPointer<MFRenderContext> &renderContext, const MFPoint &anchor,
                    MFDisplay::Display display, int priority, const QString &caption, float horizontalOffset,
                    float verticalOffset, const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                    MFPosition::Position position, int maxTextWidth);
    /** Files an order for @p shape with @p paint at @p level of the current drawing layer. */
    static void addShape(const QSharedPointer<MFRenderContext> &renderContext, int level,
                         const QSharedPointer<MFShapeContainer> &shape, const QSharedPointer<MFPaint> &paint,
                         float dy);
};

#endif // MFSTANDARDRENDERER_H
