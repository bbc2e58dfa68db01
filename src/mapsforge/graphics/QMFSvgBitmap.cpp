/*
 * Draws an SVG document into a new image. The document is checked for outside references, then
 * parsed by Qt, then its size is worked out in floating point and turned into whole pixels; a
 * failure at any of these stages ends in a null image. The file variant only opens the file and
 * passes it on to the stream variant.
 */
#include "QMFSvgBitmap.h"

#include "MFRegularFile.h"
#include "QMFImageLoader.h"
#include "QMFSvgSource.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

#include <cmath>

namespace {

/** The symbol's size in pixels before rounding, from the size rules. */
QSizeF symbolSize(const QSize &defaultSize, float scale, int width, int height, int percent)
{
    float w;
    float h;
    if (width != 0 && height != 0) {
        w = float(width);
        h = float(height);
    } else {
        // A 100 × 50 document has aspect 2, so height 30 gives 60 × 30. A default size with a zero
        // side leads to a zero, infinite or NaN result, which getImageFromStream() refuses.
        const float aspect = float(defaultSize.width()) / float(defaultSize.height());
        if (width == 0 && height != 0) {
            w = aspect * float(height);
            h = float(height);
        } else if (width != 0) {
            w = float(width);
            h = float(width) / aspect;
        } else {
            // Computed in 64 bits because the product of two int sides can overflow. An 80 × 20
            // document at scale 1 has area 1600, so the factor is 1 / sqrt(4) = 0.5 and the symbol
            // 40 × 10, which covers 400.
            const qint64 area = qint64(defaultSize.width()) * defaultSize.height();
            const double factor = double(scale) / std::sqrt(double(area) / 400.0);
            w = float(defaultSize.width() * factor);
            h = float(defaultSize.height() * factor);
        }
    }
    if (percent != 100) {
        w *= float(percent) / 100.0f;
        h *= float(percent) / 100.0f;
    }
    return QSizeF(double(w), double(h));
}

/** @p size rounded up to whole pixels, shrunk in proportion to fit the largest allowed side. */
QSize pixelSize(QSizeF size)
{
    // Shrinking goes before rounding, so 4096 × 100 becomes 2048 × 50.
    const double longest = qMax(size.width(), size.height());
    if (longest > QMFImageLoader::maxImageSide)
        size *= QMFImageLoader::maxImageSide / longest;
    // Rounding up gives even a side of 0.3 one pixel. The minimum catches a side that the
    // multiplication left a hair above the limit, which would round up to 2049.
    const auto side = [](double length) { return qMin(int(std::ceil(length)), QMFImageLoader::maxImageSide); };
    return QSize(side(size.width()), side(size.height()));
}

} // namespace

QImage QMFSvgBitmap::getImageFromStream(QIODevice *device, unsigned int hash, float scale, int width, int height,
                                        int percent)
{
    Q_UNUSED(hash)
    QString refusal;
    // The renderer is given the very bytes that were checked, already inflated if they came as
    // gzip.
    const QByteArray document = QMFSvgSource::selfContained(device->readAll(), &refusal);
    if (document.isNull()) {
        qWarning().noquote() << QStringLiteral("Svg is invalid: ") + refusal;
        return QImage();
    }
    QSvgRenderer renderer(document);
    if (!renderer.isValid()) {
        qWarning().noquote() << QStringLiteral("Svg is invalid: ") + device->errorString();
        return QImage();
    }

    const QSizeF size = symbolSize(renderer.defaultSize(), scale, width, height, percent);
    // Tests written as "not greater than zero" so that NaN is refused as well.
    if (!(size.width() > 0.0 && size.height() > 0.0) || !std::isfinite(size.width())
        || !std::isfinite(size.height())) {
        qWarning() << "Svg has no usable size:" << renderer.defaultSize() << "scale" << scale << "width" << width
                   << "height" << height << "percent" << percent;
        return QImage();
    }

    QImage image(pixelSize(size), QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, which would show wherever the document draws nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Without target bounds the renderer stretches the document over the whole image, so the
    // image's size alone sets the symbol's scale and proportions.
    renderer.render(&painter);
    return image;
}

QImage QMFSvgBitmap::getImageFromFilename(const QString &path, unsigned int hash, float scale, int width, int height,
                                          int percent)
{
    QFile file(path);
    if (!MFRegularFile::open(file))
        return QImage();
    return getImageFromStream(&file, hash, scale, width, height, percent);
}
