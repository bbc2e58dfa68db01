#ifndef QMFTILEBITMAP_H
#define QMFTILEBITMAP_H

#include "MFTileBitmap.h"
#include "QMFImageBitmap.h"

/**
 * The bitmap a map tile is rendered into. compress() writes PNG with the
 * least compression effort, since every rendered tile is compressed.
 *
 * Each constructor sets the timestamp to the current time and the expiration
 * to 0 (never).
 */
class QMFTileBitmap : public QMFImageBitmap<MFTileBitmap, 100>
{
public:
    /** Keeps a (shared) copy of @p image. */
    explicit QMFTileBitmap(const QImage &image);
    /**
     * A new image of the given size: fully transparent with @p hasAlpha,
     * otherwise in the display model's default background colour, so that a
     * tile the renderer does not fill starts as the map background.
     */
    QMFTileBitmap(int width, int height, bool hasAlpha);
    /**
     * Decodes the data of @p device at @p tileSize × @p tileSize, scaling
     * while decoding, converted to ARGB32 when @p hasAlpha. A failure logs
     * "Error loading QMFBitmap from inputStream" and leaves a null image.
     */
    QMFTileBitmap(QIODevice *device, int tileSize, bool hasAlpha);

    qint64 getTimestamp() const override;
    bool isExpired() const override;
    void setExpiration(qint64 expiration) override;
    void setTimestamp(qint64 timestamp) override;

private:
    qint64 timestamp;
    qint64 expiration = 0;
};

#endif // QMFTILEBITMAP_H
