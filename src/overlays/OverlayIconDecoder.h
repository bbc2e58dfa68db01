#pragma once

#include <QImage>
#include <QString>

class QByteArray;

/**
 * Decodes the icons of one overlay database within bounds: a file from
 * outside may hold pictures that claim any size, and many of them.
 *
 * A raster icon's size is read from its header before it is decoded; one
 * larger than maxIconSide on a side is refused unread. SVG documents are
 * rendered into the marker's square, whatever size they claim. Every icon
 * counts its pixels against maxPixels, the budget of the whole overlay: an
 * icon that would go beyond it is refused, so that an overlay costs at most
 * that much memory in icons however many it holds.
 *
 * Not thread-safe: the owner serialises the calls.
 */
class OverlayIconDecoder
{
public:
    /// The largest side, in pixels, of a raster icon that is decoded.
    static constexpr int maxIconSide = 1024;
    /// The most pixels the decoded icons of one overlay hold together (64 MiB at 32 bits a pixel).
    static constexpr qint64 maxPixels = 16 * 1024 * 1024;

    /// A decoder with an untouched budget that renders SVG icons @p svgSide pixels square.
    explicit OverlayIconDecoder(int svgSide = 60);

    /**
     * The icon named @p name of the format @p format ("svg" in any case for
     * an SVG document, else detected from the bytes) decoded from @p data;
     * a null image, with a warning naming the icon, when the bytes are no
     * image, the icon is too large or the budget is spent.
     */
    QImage decode(const QString &name, const QString &format, const QByteArray &data);

    /// The pixels the icons decoded so far hold.
    qint64 pixelsUsed() const { return m_pixelsUsed; }

private:
    /// Whether @p pixels more fit the budget; warns about @p name when not.
    bool fitsBudget(const QString &name, qint64 pixels) const;

    int m_svgSide;
    qint64 m_pixelsUsed = 0;
};
