/*
 * Paints map tiles by steering one QPainter over the image of the tile bitmap currently set.
 * setBitmap() has to come first: it ties painter and bitmap together, and release() parts them
 * again, painter first. The drawing methods check for that bitmap, resolve the abstract paint,
 * path, matrix or symbol to its Qt type and return early when this fails. Horizontal text is
 * stamped from a cached image where that gives the same pixels; otherwise, like rotated text, it
 * is drawn from cached outlines.
 */
#include "QMFCanvas.h"

#include "MFPixelUtils.h"
#include "QMFGraphicFactory.h"
#include "QMFImageLoader.h"
#include "QMFMatrix.h"
#include "QMFPaint.h"
#include "QMFPath.h"
#include "QMFTileBitmap.h"

#include <QPainterPath>
#include <QtDebug>

#include <cmath>

namespace {

void warnNotSetUp()
{
    qWarning() << "Canvas is not correctly set up";
}

int grey(int red, int green, int blue)
{
    // The weights add up to 32, so the shift by 5 divides by their sum and white stays 255. Pure
    // red gives 2805 >> 5 = 87, whereas MFGraphicUtils::filterColor() makes it 54 with its own
    // weights.
    return (11 * red + 16 * green + 5 * blue) >> 5;
}

/** Greys the pixels of a 24-bit image of one byte per channel, in memory order red, green, blue when @p rgbOrder. */
void greyBytes(QImage &image, bool rgbOrder)
{
    const int redIndex = rgbOrder ? 0 : 2;
    const int blueIndex = rgbOrder ? 2 : 0;
    for (int y = 0; y < image.height(); ++y) {
        // Fetched anew for each row because rows are padded to 4 bytes: five pixels take 15 bytes
        // but the next row starts after 16. The non-const scanLine() also detaches the image from
        // copies sharing its pixels.
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 3) {
            const uchar g = uchar(grey(pixel[redIndex], pixel[1], pixel[blueIndex]));
            pixel[0] = pixel[1] = pixel[2] = g;
        }
    }
}

/** Greys the pixels of an image of one 0xAARRGGBB word per pixel. */
void greyWords(QImage &image)
{
    // This also holds for premultiplied pixels: a weighted mean of channels no larger than alpha
    // is itself no larger than alpha, so the result is still a valid premultiplied colour.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *pixel = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++pixel) {
            const int g = grey(qRed(*pixel), qGreen(*pixel), qBlue(*pixel));
            *pixel = qRgba(g, g, g, qAlpha(*pixel));
        }
    }
}

} // namespace

QMFCanvas::QMFCanvas() = default;

QMFCanvas::~QMFCanvas()
{
    release();
}

void QMFCanvas::release()
{
    // The painter must never outlive the image it paints on.
    if (painter.isActive())
        painter.end();
    bitmap.reset();
}

void QMFCanvas::destroy()
{
    release();
}

void QMFCanvas::setBitmap(const QSharedPointer<MFTileBitmap> &newBitmap)
{
    // Letting go of the old bitmap before checking the new one means that a refused bitmap leaves
    // the canvas empty, and later drawing is rejected instead of landing on the previous tile.
    release();
    const QSharedPointer<QMFTileBitmap> tileBitmap = newBitmap.dynamicCast<QMFTileBitmap>();
    if (!tileBitmap || tileBitmap->isDestroyed()) {
        warnNotSetUp();
        return;
    }
    bitmap = tileBitmap;
    // begin() resets the painter's state, so no clip or transform carries over from the previous
    // tile. For the same reason the render hints are set after it, for every bitmap.
    painter.begin(bitmap->getPtrBufferImage());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

bool QMFCanvas::checkCanvasSetup() const
{
    if (bitmap)
        return true;
    warnNotSetUp();
    return false;
}

int QMFCanvas::getWidth() const
{
    return checkCanvasSetup() ? bitmap->getWidth() : 0;
}

int QMFCanvas::getHeight() const
{
    return checkCanvasSetup() ? bitmap->getHeight() : 0;
}

MFDimension QMFCanvas::getDimension() const
{
    // Without a bitmap this is 0 × 0, and the warning is logged twice, once by each getter.
    return MFDimension(getWidth(), getHeight());
}

const QMFPaint *QMFCanvas::qtPaint(const QSharedPointer<MFPaint> &paint)
{
    // A null paint fails the cast too and gets the same warning; callers then skip their drawing.
    const auto *qmfPaint = dynamic_cast<const QMFPaint *>(paint.data());
    if (!qmfPaint)
        qWarning() << "Paint is not of type QMFPaint";
    return qmfPaint;
}

void QMFCanvas::usePaint(const QMFPaint &paint)
{
    painter.setPen(*paint.getPtrPen());
    painter.setBrush(*paint.getPtrBrush());
    painter.setFont(*paint.getPtrFont());
}

void QMFCanvas::drawFilteredImage(const QImage &image, int left, int top, MFFilter::Filter filter)
{
    painter.drawImage(QPoint(left, top), applyFilter(image, filter));
}

void QMFCanvas::drawBitmap(const QSharedPointer<MFBitmap> &symbol, int left, int top, MFFilter::Filter filter)
{
    if (!checkCanvasSetup())
        return;
    const QImage *image = QMFImageLoader::imageOf(symbol.data());
    if (!image) {
        qWarning() << "Bitmap is not of type QMFBitmap";
        return;
    }
    drawFilteredImage(*image, left, top, filter);
}

void QMFCanvas::drawBitmap(const QSharedPointer<MFBitmap> &symbol, const QSharedPointer<MFMatrix> &matrix,
                           MFFilter::Filter filter)
{
    if (!checkCanvasSetup())
        return;
    const QImage *image = QMFImageLoader::imageOf(symbol.data());
    const auto *qmfMatrix = dynamic_cast<const QMFMatrix *>(matrix.data());
    if (!image || !qmfMatrix) {
        qWarning() << "Bitmap is not of type QMFBitmap or matrix is not of type QMFMatrix";
        return;
    }
    // The matrix replaces the painter's transform and carries the whole placement, which is why
    // the image is drawn at (0, 0). save() and restore() keep it from affecting the next drawing
    // call.
    painter.save();
    painter.setTransform(qmfMatrix->getRawMatrix());
    drawFilteredImage(*image, 0, 0, filter);
    painter.restore();
}

void QMFCanvas::drawCircle(int x, int y, int radius, const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    if (!qmfPaint || qmfPaint->isTransparent())
        return;
    usePaint(*qmfPaint);
    // In double: the corner of a large circle lies beyond the int range.
    painter.drawEllipse(QRectF(double(x) - radius, double(y) - radius, 2.0 * radius, 2.0 * radius));
}

void QMFCanvas::drawLine(int x1, int y1, int x2, int y2, const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    if (!qmfPaint || qmfPaint->isTransparent())
        return;
    usePaint(*qmfPaint);
    painter.drawLine(QLineF(x1, y1, x2, y2));
}

void QMFCanvas::drawPath(const QSharedPointer<MFPath> &path, const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    const auto *qmfPath = dynamic_cast<const QMFPath *>(path.data());
    if (!qmfPath) {
        qWarning() << "Path is not of type QMFPath";
        return;
    }
    if (!qmfPaint || qmfPaint->isTransparent())
        return;
    usePaint(*qmfPaint);
    painter.drawPath(*qmfPath->getPtrRawPath());
}

void QMFCanvas::drawText(const QString &text, int x, int y, const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    if (!qmfPaint || qmfPaint->isTransparent() || text.isNull())
        return;
    // Only CENTER shifts the text, by half its width; every other alignment starts at x.
    const float offset = qmfPaint->getTextAlign() == MFAlign::CENTER ? float(qmfPaint->getTextWidth(text)) / 2.0f : 0.0f;
    const QPointF baseline(double(x - offset), y);
    const QPen &pen = *qmfPaint->getPtrPen();
    const QBrush &brush = *qmfPaint->getPtrBrush();
    // A stamp covers the same pixels only where the canvas moves whole pixels.
    const QTransform &transform = painter.transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
    if (!wholePixels || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !QMFTextStampCache::canStamp(pen, brush)) {
        drawOutline(text, baseline, *qmfPaint);
        return;
    }
    // The start is split into a whole pixel and a remainder: a text 35 pixels wide centred on x =
    // 100 starts at 82.5, so the stamp is requested for a fraction of 0.5 and placed from column
    // 82. Dropping the fraction would move the glyphs by up to a pixel.
    const QPoint pixel(MFPixelUtils::floor(baseline.x()), y);
    const QMFTextStampCache::Stamp &stamp
        = stamps.stamp(outlines, text, *qmfPaint->getPtrFont(), pen, brush, baseline.x() - pixel.x());
    // A stamp without an image is no reason to lose the label, so its outline is drawn directly.
    if (stamp.image.isNull())
        drawOutline(text, baseline, *qmfPaint);
    else
        painter.drawImage(pixel + stamp.offset, stamp.image);
}

void QMFCanvas::drawTextRotated(const QString &text, int x1, int y1, int x2, int y2,
                                const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    if (!qmfPaint || qmfPaint->isTransparent())
        return;
    painter.save();
    // In double: the ends of a segment can lie further apart than the int range holds.
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    // QTransform applies the call made last first: a point moves to the origin, turns, and moves
    // back. The text can then be laid out as if the segment ran horizontally to the right from
    // (x1, y1).
    QTransform rotation;
    rotation.translate(x1, y1);
    rotation.rotateRadians(std::atan2(dy, dx));
    rotation.translate(-x1, -y1);
    painter.setTransform(rotation);

    const int width = qmfPaint->getTextWidth(text);
    const int height = qmfPaint->getTextHeight(text);
    // What the text leaves free of the segment, half of which goes in front of it. From (10, 10)
    // to (10, 110) with a width of 40, 60 pixels remain and the text begins 30 along the segment.
    // A text longer than the segment gives a negative value and sticks out equally at both ends.
    const int length = MFPixelUtils::truncate(std::hypot(dx, dy) - width);
    drawOutline(text, QPointF(x1 + length / 2, y1 + height / 3), *qmfPaint);
    painter.restore();
}

void QMFCanvas::drawOutline(const QString &text, const QPointF &baseline, const QMFPaint &paint)
{
    // The outline cache's draw() takes no position, so a translation supplies it. Putting the
    // saved transform back keeps whatever the caller had set, such as the rotation in
    // drawTextRotated().
    const QTransform previous = painter.transform();
    painter.translate(baseline);
    outlines.draw(painter, text, *paint.getPtrFont(), *paint.getPtrPen(), *paint.getPtrBrush());
    painter.setTransform(previous);
}

void QMFCanvas::drawText(const QString &text, const QRectF &rectangle, const QSharedPointer<MFPaint> &paint)
{
    if (!checkCanvasSetup())
        return;
    const QMFPaint *qmfPaint = qtPaint(paint);
    if (!qmfPaint)
        return;
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    usePaint(*qmfPaint);
    painter.save();
    painter.setTransform(QTransform::fromTranslate(1, 1));
    // QPainter::drawText() writes in the pen's colour, so the brush colour needs a pen of its own
    // here. This shifted pass comes first so that the text in the paint's own pen lies on top of
    // it.
    painter.setPen(QPen(qmfPaint->getPtrBrush()->color(), MFPixelUtils::truncate(qmfPaint->getPtrPen()->widthF())));
    painter.drawText(rectangle, flags, text);
    painter.restore();
    painter.setPen(*qmfPaint->getPtrPen());
    painter.drawText(rectangle, flags, text);
}

void QMFCanvas::fillColor(MFColor::Color color)
{
    fillColor(QMFGraphicFactory::getColor(color));
}

void QMFCanvas::fillColor(int argb)
{
    if (!checkCanvasSetup())
        return;
    // fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor would ignore. The fill
    // obeys the current clip and is blended by the painter's composition mode: under source-over,
    // a colour with alpha 0 leaves the pixels as they were.
    painter.fillRect(bitmap->getPtrBufferImage()->rect(), QColor::fromRgba(QRgb(argb)));
}

void QMFCanvas::resetClip()
{
    if (checkCanvasSetup())
        painter.setClipping(false);
}

void QMFCanvas::setClip(int left, int top, int width, int height)
{
    // ReplaceClip makes every call stand alone; intersecting would shrink the clip from call to
    // call. Setting a clip also turns clipping back on after resetClip().
    if (checkCanvasSetup())
        painter.setClipRect(QRect(left, top, width, height), Qt::ReplaceClip);
}

void QMFCanvas::setClipDifference(int left, int top, int width, int height)
{
    if (!checkCanvasSetup())
        return;
    // The rectangle is taken from the full canvas, not from the clip in force. On a 256 × 256
    // canvas, excluding (0, 0, 256, 100) leaves rows 100 to 255 open to drawing.
    const QRegion outside = QRegion(0, 0, getWidth(), getHeight()).subtracted(QRegion(left, top, width, height));
    painter.setClipRegion(outside, Qt::ReplaceClip);
}

QImage QMFCanvas::applyFilter(const QImage &image, MFFilter::Filter filter)
{
    // The copy shares its pixels with the source until a filter writes to them, so NONE copies no
    // pixel data and the source stays intact.
    QImage filtered = image;
    switch (filter) {
    case MFFilter::GRAYSCALE:
        convertQImageToGrayScale(filtered);
        break;
    case MFFilter::GRAYSCALE_INVERT:
        // The conversion returns the image it was given, so the inversion works on the greyed
        // pixels of the same copy.
        convertQImageToGrayScale(filtered).invertPixels(QImage::InvertRgb);
        break;
    case MFFilter::INVERT:
        filtered.invertPixels(QImage::InvertRgb);
        break;
    case MFFilter::NONE:
        break;
    }
    return filtered;
}

QImage &QMFCanvas::convertQImageToGrayScale(QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        greyWords(image);
        break;
    case QImage::Format_RGB888:
        greyBytes(image, true);
        break;
    case QImage::Format_BGR888:
        greyBytes(image, false);
        break;
    default:
        // Other layouts of 24 or 32 bits go through ARGB32, so that every
        // channel is read where it really lies.
        if (image.depth() == 24 || image.depth() == 32) {
            // Remembered because the image is overwritten below and the caller expects its own
            // layout back. Mixing up red and blue would also swap their weights, 11 and 5.
            const QImage::Format format = image.format();
            QImage words = image.convertToFormat(QImage::Format_ARGB32);
            greyWords(words);
            image = words.convertToFormat(format);
        }
        break;
    }
    return image;
}
