#ifndef MFGRAPHICFACTORY_H
#define MFGRAPHICFACTORY_H

#include "MFGraphicEnums.h"

#include <QSharedPointer>

class MFBitmap;
class MFCanvas;
class MFMatrix;
class MFPaint;
class MFPath;
class MFPoint;
class MFPointTextContainer;
class MFSymbolContainer;
class MFTileBitmap;
class QIODevice;
class QString;

/**
 * Creates every graphic object of the engine, so that the rendering logic
 * never touches a toolkit type. Objects come back as shared pointers of their
 * abstract types; colours are 0xAARRGGBB integers.
 */
class MFGraphicFactory
{
public:
    virtual ~MFGraphicFactory() = default;

    virtual QSharedPointer<MFBitmap> createBitmap(int width, int height, bool hasAlpha) = 0;
    /** A canvas without a bitmap. */
    virtual QSharedPointer<MFCanvas> createCanvas() = 0;
    virtual int createColor(MFColor::Color color) = 0;
    virtual int createColor(int alpha, int red, int green, int blue) = 0;
    /** An identity matrix. */
    virtual QSharedPointer<MFMatrix> createMatrix() = 0;
    virtual QSharedPointer<MFPaint> createPaint() = 0;
    /** An independent copy of @p paint. */
    virtual QSharedPointer<MFPaint> createPaint(const QSharedPointer<MFPaint> &paint) = 0;
    virtual QSharedPointer<MFPath> createPath() = 0;
    /** A caption at @p xy that can measure and draw its text with this toolkit. */
    virtual QSharedPointer<MFPointTextContainer>
    createPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority, const QString &text,
                             const QSharedPointer<MFPaint> &paintFront, const QSharedPointer<MFPaint> &paintBack,
                             const QSharedPointer<MFSymbolContainer> &symbolContainer,
                             MFPosition::Position position, int maxTextWidth) = 0;
    /** A bitmap decoded from an image stream; @p hash identifies the resource. */
    virtual QSharedPointer<MFBitmap> createResourceBitmap(QIODevice *input, unsigned int hash) = 0;
    /** A tile bitmap decoded from a stream at @p tileSize × @p tileSize. */
    virtual QSharedPointer<MFTileBitmap> createTileBitmap(QIODevice *input, int tileSize, bool hasAlpha) = 0;
    /** An empty square tile bitmap. */
    virtual QSharedPointer<MFTileBitmap> createTileBitmap(int tileSize, bool hasAlpha) = 0;
    /**
     * A new device opened for reading on the file @p relativePathPrefix /
     * @p src when it exists and opens, else null. The caller closes and
     * deletes it.
     */
    virtual QIODevice *platformSpecificSources(const QString &relativePathPrefix, const QString &src) = 0;
    /** A bitmap rendered from an SVG stream at the given size rules. */
    virtual QSharedPointer<MFBitmap> renderSvg(QIODevice *input, float scaleFactor, int width, int height,
                                               int percent, unsigned int hash) = 0;
};

#endif // MFGRAPHICFACTORY_H
