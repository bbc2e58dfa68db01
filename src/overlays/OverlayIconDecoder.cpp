/*
 * Turns icon bytes into images while keeping one running pixel total for the overlay. Both
 * branches ask for budget before they decode, and the total grows only after a success, so a
 * failed icon uses up nothing.
 */
#include "OverlayIconDecoder.h"

#include <QMFSvgBitmap.h>

#include <QBuffer>
#include <QImageReader>
#include <QtDebug>

OverlayIconDecoder::OverlayIconDecoder(int svgSide)
    : m_svgSide(svgSide)
{
}

QImage OverlayIconDecoder::decode(const QString &name, const QString &format, const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    if (format.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        // Widened before multiplying, so a large side cannot overflow int; a side of 60 asks for
        // 3600 pixels.
        if (!fitsBudget(name, qint64(m_svgSide) * m_svgSide))
            return QImage();
        image = QMFSvgBitmap::getImageFromStream(&buffer, 0, 1.0f, m_svgSide, m_svgSide, 100);
    } else {
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // An unreadable or oversized header leaves the image null and reaches the shared warning
        // below.
        if (size.isValid() && size.width() <= maxIconSide && size.height() <= maxIconSide) {
            if (!fitsBudget(name, qint64(size.width()) * size.height()))
                return QImage();
            image = reader.read();
        }
    }
    if (image.isNull()) {
        qWarning().noquote().nospace() << "QImage: Error loading overlay image named " << name << " format "
                                       << format;
        return QImage();
    }
    // Sixteen icons of 1024 by 1024 fill the budget exactly; the next is refused.
    m_pixelsUsed += qint64(image.width()) * image.height();
    return image;
}

bool OverlayIconDecoder::fitsBudget(const QString &name, qint64 pixels) const
{
    if (m_pixelsUsed + pixels <= maxPixels)
        return true;
    qWarning().noquote().nospace() << "Overlay image named " << name << " refused: the overlay's images exceed "
                                   << maxPixels << " pixels";
    return false;
}
