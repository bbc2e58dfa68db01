/*
 * Builds the city map file, lists its tiles, sets up the application, and renders each tile in two
 * ways to compare: through the renderer, or by hand with QPainter. A Session gives the renderer a
 * graphic factory whose canvases note each label drawing in a caller's list before making it. That
 * list can then go to drawStraight(), which replays it over plainly drawn ways and points, so both
 * ways show the same labels at the same places. The application must exist before tiles are
 * rendered, since text drawing needs its fonts.
 */
#include "CityBench.h"

#include "CityMap.h"
#include "MFDatabaseRenderer.h"
#include "MFDisplayModel.h"
#include "MFMapFile.h"
#include "MFMapReadResult.h"
#include "MFMercatorProjection.h"
#include "MFPointOfInterest.h"
#include "MFRenderThemeFuture.h"
#include "MFTileBitmap.h"
#include "MFWay.h"
#include "QMFCanvas.h"
#include "QMFGraphicFactory.h"
#include "QMFImageLoader.h"
#include "QMFMatrix.h"
#include "QMFPaint.h"
#include "TileRendering.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace CityBench {

const QString &cityMapPath()
{
    // Static, so the folder outlives the call and is removed at program exit; the path's
    // initializer runs once and needs the folder constructed first.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("city.map"));
        if (!MapFixture::writeFile(CityMap::describe(), file))
            qFatal("cannot write the city map");
        return file;
    }();
    return path;
}

std::vector<MFTile> cityTiles(int zoom, int tileSize)
{
    static const MapFixture::MapDescription city = CityMap::describe();
    std::vector<MFTile> tiles;
    // Tile rows count from north to south, so the greatest latitude gives the first row. Both
    // bounds are inclusive, which keeps the tiles that the city only partly covers.
    for (int y = MFMercatorProjection::latitudeToTileY(city.maxLatitude, zoom);
         y <= MFMercatorProjection::latitudeToTileY(city.minLatitude, zoom); ++y)
        for (int x = MFMercatorProjection::longitudeToTileX(city.minLongitude, zoom);
             x <= MFMercatorProjection::longitudeToTileX(city.maxLongitude, zoom); ++x)
            tiles.emplace_back(x, y, zoom, tileSize);
    return tiles;
}

std::unique_ptr<QGuiApplication> application(int &argc, char **argv)
{
    // The platform is read when QGuiApplication is constructed, so it has to be set before; the
    // fonts are pinned after, once the application exists. QGuiApplication keeps the reference to
    // argc, which must therefore outlive the returned object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> application(new QGuiApplication(argc, argv));
    TileRendering::pinFonts();
    return application;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The rank is a fractional index into the sorted values. For 10, 20, 30, 40 and a share of 0.9
    // it is 2.7, so the result is 30 + 0.7 * 10 = 37. The share must lie within 0 to 1; at 1, the
    // cap on the upper index keeps it inside the list.
    const double rank = share * double(values.size() - 1);
    const size_t below = size_t(rank);
    const size_t above = std::min(values.size() - 1, below + 1);
    return values.at(below) + (rank - double(below)) * (values.at(above) - values.at(below));
}

double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double peakMemoryMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // figure includes the peaks of earlier work.
    return double(usage.ru_maxrss) / 1024;
}

/**
 * The Qt graphic factory, with a canvas that writes down the label drawings
 * it makes while a list to write them to is given. The positions are worked
 * out as QMFCanvas works them out.
 */
class Session::Recorder : public QMFGraphicFactory
{
public:
    QSharedPointer<MFCanvas> createCanvas() override { return QSharedPointer<MFCanvas>(new Canvas(this)); }

    // Null means that nothing is recorded. The list belongs to the caller of render(), so the
    // pointer is set only while that call runs.
    TileLabels *labels = nullptr;

private:
    class Canvas : public QMFCanvas
    {
    public:
        explicit Canvas(Recorder *recorder)
            : recorder(recorder)
        {
        }

        void drawText(const QString &text, int x, int y, const QSharedPointer<MFPaint> &paint) override
        {
            if (const QMFPaint *qtPaint = recorded(paint)) {
                LabelDrawing drawing = of(LabelDrawing::Text, text, *qtPaint);
                // A centred text is given by its middle, while the recorded baseline is where it
                // starts: a text 31 wide at x = 100 starts at 84.5.
                const double offset = qtPaint->getTextAlign() == MFAlign::CENTER
                    ? double(float(qtPaint->getTextWidth(text)) / 2.0f)
                    : 0.0;
                drawing.baseline = QPointF(x - offset, y);
                recorder->labels->push_back(drawing);
            }
            QMFCanvas::drawText(text, x, y, paint);
        }

        void drawTextRotated(const QString &text, int x1, int y1, int x2, int y2,
                             const QSharedPointer<MFPaint> &paint) override
        {
            if (const QMFPaint *qtPaint = recorded(paint)) {
                LabelDrawing drawing = of(LabelDrawing::TextAlong, text, *qtPaint);
                drawing.segment = QLineF(x1, y1, x2, y2);
                // The length left over once the text is laid on the segment; half of it goes
                // before the text. From (0, 0) to (30, 40) is 50 long, so a text 20 wide leaves 30
                // and starts 15 along. The offset runs along x because the replay turns the
                // painter about the segment's start.
                const int length = int(std::hypot(double(x2) - x1, double(y2) - y1) - qtPaint->getTextWidth(text));
                drawing.baseline = QPointF(x1 + length / 2, y1 + qtPaint->getTextHeight(text) / 3);
                recorder->labels->push_back(drawing);
            }
            QMFCanvas::drawTextRotated(text, x1, y1, x2, y2, paint);
        }

        void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, const QSharedPointer<MFMatrix> &matrix,
                        MFFilter::Filter filter) override
        {
            const QImage *image = QMFImageLoader::imageOf(bitmap.data());
            const auto *qtMatrix = dynamic_cast<const QMFMatrix *>(matrix.data());
            if (recorder->labels && image && qtMatrix) {
                LabelDrawing drawing;
                drawing.kind = LabelDrawing::Image;
                drawing.image = *image;
                drawing.transform = qtMatrix->getRawMatrix();
                recorder->labels->push_back(drawing);
            }
            QMFCanvas::drawBitmap(bitmap, matrix, filter);
        }

    private:
        // Returns the paint when the drawing is to be recorded, else null: without a list, for a
        // paint of another back end, or for a transparent one, which would leave no mark.
        const QMFPaint *recorded(const QSharedPointer<MFPaint> &paint) const
        {
            const auto *qtPaint = dynamic_cast<const QMFPaint *>(paint.data());
            return recorder->labels && qtPaint && !qtPaint->isTransparent() ? qtPaint : nullptr;
        }

        // Copies font, pen and brush by value, so a paint changed after the call does not alter
        // the recorded drawing.
        static LabelDrawing of(LabelDrawing::Kind kind, const QString &text, const QMFPaint &paint)
        {
            LabelDrawing drawing;
            drawing.kind = kind;
            drawing.text = text;
            drawing.font = *paint.getPtrFont();
            drawing.pen = *paint.getPtrPen();
            drawing.brush = *paint.getPtrBrush();
            return drawing;
        }

        Recorder *recorder;
    };
};

Session::Session(float scale)
    : recorder(new Recorder)
    , rendering(new TileRendering(cityMapPath(), scale, recorder))
{
    if (!rendering->isValid())
        qFatal("cannot open the city map");
}

// Defined here, where TileRendering is complete, as its unique_ptr needs. Members go in reverse
// order, so the rendering is destroyed before this session's hold on the recorder, to which the
// canvases keep a plain pointer.
Session::~Session() = default;

int Session::tileSize() const
{
    return rendering->tileSize();
}

void Session::prepare()
{
    rendering->themeFuture->get();
}

QSharedPointer<MFTileBitmap> Session::render(const MFTile &tile)
{
    return rendering->renderBitmap(tile);
}

QSharedPointer<MFTileBitmap> Session::render(const MFTile &tile, TileLabels &labels)
{
    // Drawings are appended and the list is not cleared first, so a list used for two tiles holds
    // the labels of both.
    recorder->labels = &labels;
    const QSharedPointer<MFTileBitmap> bitmap = render(tile);
    recorder->labels = nullptr;
    return bitmap;
}

void Session::forgetLabels()
{
    rendering->renderer->clearTileDependencyCache();
}

QImage Session::drawStraight(const MFTile &tile)
{
    return drawStraight(tile, TileLabels());
}

QImage Session::drawStraight(const MFTile &tile, const TileLabels &labels)
{
    QImage image(tile.tileSize, tile.tileSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background must be filled before anything is
    // drawn.
    image.fill(QColor(0xf4, 0xf1, 0xea));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawGeometry(tile, painter);
    for (const LabelDrawing &label : labels) {
        // Drops the transform left by the previous label; each label's coordinates are relative to
        // the tile.
        painter.resetTransform();
        if (label.kind == LabelDrawing::Image) {
            painter.setTransform(label.transform);
            painter.drawImage(0, 0, label.image);
            continue;
        }
        // Turns the painter about the segment's start, so that the name can be drawn as horizontal
        // text. QLineF measures angles counter-clockwise and QPainter rotates clockwise, hence the
        // minus sign.
        if (label.kind == LabelDrawing::TextAlong) {
            painter.translate(label.segment.p1());
            painter.rotate(-label.segment.angle());
            painter.translate(-label.segment.p1());
        }
        // The plain way to draw each: the letters as text, through Qt's glyph
        // cache; a halo as the outline of the text, stroked.
        if (label.brush.style() != Qt::NoBrush) {
            // drawText() colours letters with the pen, not the brush, so the recorded brush is
            // wrapped in one.
            painter.setFont(label.font);
            painter.setPen(QPen(label.brush, 0));
            painter.drawText(label.baseline, label.text);
        }
        if (label.pen.style() != Qt::NoPen) {
            QPainterPath text;
            text.addText(label.baseline, label.font, label.text);
            painter.strokePath(text, label.pen);
        }
    }
    return image;
}

void Session::drawGeometry(const MFTile &tile, QPainter &painter)
{
    // Without map data the tile keeps its bare background, and any labels are still drawn over it.
    const QSharedPointer<MFMapReadResult> data = rendering->mapFile->readMapData(tile);
    if (!data)
        return;
    const MFPoint &origin = tile.getOrigin();
    const QPen pen(QColor(0x80, 0x80, 0x80), 2 * rendering->displayModel->getScaleFactor());
    const QBrush brush(QColor(0xd9, 0xd0, 0xc9));
    for (const QSharedPointer<MFWay> &way : qAsConst(data->ways)) {
        // All coordinate lists of a way go into one path. With QPainterPath's default odd-even
        // fill, a ring inside the outer one stays unfilled, as a courtyard in a building would.
        QPainterPath path;
        for (const QVector<MFLatLong> &list : way->latLongs) {
            for (int index = 0; index < list.size(); ++index) {
                const MFPoint point = MFMercatorProjection::getPixelAbsolute(list.at(index), tile.mapSize);
                const QPointF pixel(point.x - origin.x, point.y - origin.y);
                index == 0 ? path.moveTo(pixel) : path.lineTo(pixel);
            }
        }
        // Only the first list decides whether the way is an area: A, B, C, A is filled, A, B, C is
        // only stroked. The size check also keeps first() and last() from being called on an empty
        // list.
        const bool closed = !way->latLongs.isEmpty() && way->latLongs.first().size() > 2
            && way->latLongs.first().first() == way->latLongs.first().last();
        if (closed)
            painter.fillPath(path, brush);
        painter.strokePath(path, pen);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::darkGray);
    for (const QSharedPointer<MFPointOfInterest> &poi : qAsConst(data->pois)) {
        const MFPoint point = MFMercatorProjection::getPixelAbsolute(poi->position, tile.mapSize);
        painter.drawEllipse(QPointF(point.x - origin.x, point.y - origin.y), 3, 3);
    }
}

QImage Session::imageOf(const QSharedPointer<MFTileBitmap> &bitmap)
{
    const QImage *image = QMFImageLoader::imageOf(bitmap.data());
    // Yields a null QImage when the bitmap has no Qt image behind it, so callers can test
    // isNull().
    return image ? *image : QImage();
}

} // namespace CityBench
