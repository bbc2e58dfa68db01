#ifndef QMFGRAPHICFACTORY_H
#define QMFGRAPHICFACTORY_H

#include "MFGraphicFactory.h"

/**
 * The graphic factory of the Qt back end. It has no state, so one instance
 * may serve any thread; the objects it creates are used by one thread at a
 * time.
 *
 * Bitmaps from outside input (image streams, SVG symbols) that cannot be
 * decoded, or whose size is out of bounds, come back as null pointers, never
 * as bitmaps without an image.
 */
class QMFGraphicFactory : public MFGraphicFactory
{
public:
    QMFGraphicFactory() = default;

    /** A bitmap of the given size, fully transparent with @p hasAlpha, else black; null for a non-positive size. */
    QSharedPointer<MFBitmap> createBitmap(int width, int height, bool hasAlpha) override;
    QSharedPointer<MFCanvas> createCanvas() override;
    int createColor(MFColor::Color color) override;
    /** The colour from its channels; red, green and blue are masked to 8 bits, alpha is taken as given. */
    int createColor(int alpha, int red, int green, int blue) override;
    QSharedPointer<MFMatrix> createMatrix() override;
    QSharedPointer<MFPaint> createPaint() override;
    /** An independent copy of @p paint, which must be a Qt paint; null otherwise. */
    QSharedPointer<MFPaint> createPaint(const QSharedPointer<MFPaint> &paint) override;
    QSharedPointer<MFPath> createPath() override;
    QSharedPointer<MFPointTextContainer>
    createPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority, const QString &text,
                             const QSharedPointer<MFPaint> &paintFront, const QSharedPointer<MFPaint> &paintBack,
                             const QSharedPointer<MFSymbolContainer> &symbolContainer, MFPosition::Position position,
                             int maxTextWidth) override;
    /** The image decoded from @p input; null when it cannot be decoded or is too large. */
    QSharedPointer<MFBitmap> createResourceBitmap(QIODevice *input, unsigned int hash) override;
    /** The image decoded from @p input at @p tileSize × @p tileSize; null when it cannot be decoded. */
    QSharedPointer<MFTileBitmap> createTileBitmap(QIODevice *input, int tileSize, bool hasAlpha) override;
    /**
     * A square tile bitmap, fully transparent with @p hasAlpha, else in the
     * display model's default background colour; null for a non-positive size.
     */
    QSharedPointer<MFTileBitmap> createTileBitmap(int tileSize, bool hasAlpha) override;
    /**
     * The file @p src inside the folder @p relativePathPrefix, opened for
     * reading. Null when it does not exist, is no regular file, cannot be
     * opened, or when @p src is absolute or leads out of that folder.
     */
    QIODevice *platformSpecificSources(const QString &relativePathPrefix, const QString &src) override;
    /** The SVG of @p input rendered by QMFSvgBitmap's size rules; null when it cannot be rendered. */
    QSharedPointer<MFBitmap> renderSvg(QIODevice *input, float scaleFactor, int width, int height, int percent,
                                       unsigned int hash) override;

    /** The colour 0xAARRGGBB of a named colour; black, after a warning, for a value outside the table. */
    static int getColor(MFColor::Color color);
};

#endif // QMFGRAPHICFACTORY_H
