#ifndef CITYBENCH_H
#define CITYBENCH_H

#include "MFTile.h"

#include <QBrush>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QSharedPointer>
#include <QString>
#include <QTransform>

#include <memory>
#include <vector>

class MFTileBitmap;
class QGuiApplication;
class QPainter;
class TileRendering;

/**
 * What the rendering benchmarks share: the synthetic city, its tiles, a
 * rendering session like a tile provider thread's, the floors that the
 * renderer is measured against, and the statistics.
 */
namespace CityBench {

/** The city map, written once for the whole run. */
const QString &cityMapPath();

/** Every tile of @p zoom covering the city, row by row. */
std::vector<MFTile> cityTiles(int zoom, int tileSize);

/**
 * The application of a benchmark: on Qt's offscreen platform unless another
 * is asked for, with DejaVu Sans as its font, as in the tests, so that
 * figures compare across machines.
 */
std::unique_ptr<QGuiApplication> application(int &argc, char **argv);

/** The @p share quantile of @p values, interpolated between the two nearest ranks. */
double percentile(std::vector<double> values, double share);

/** The peak resident memory of the process so far, in megabytes. */
double peakMemoryMB();

/** Milliseconds of @p work. */
template<class Work>
double timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/** The processor time the calling thread has used so far, in milliseconds. */
double threadMilliseconds();

/** What some work took: milliseconds on the clock, and of the calling thread's processor time. */
struct Timing
{
    double wall = 0;
    double processor = 0;
};

/** What @p work took; the processor time is what other work on the machine changes far less. */
template<class Work>
Timing timedTwice(Work work)
{
    const double before = threadMilliseconds();
    Timing timing;
    timing.wall = timed(work);
    timing.processor = threadMilliseconds() - before;
    return timing;
}

/**
 * One drawing call the renderer made for a label, as QPainter would make it:
 * a caption's text from its baseline start, a name along a segment, or a
 * symbol's image under a transform. A text is drawn with one paint: the
 * halo (a pen) or the letters (a brush).
 */
struct LabelDrawing
{
    enum Kind { Text, TextAlong, Image };
    Kind kind = Text;
    QString text;
    QFont font;
    QPen pen;
    QBrush brush;
    /** Text: the start of the baseline. */
    QPointF baseline;
    /** TextAlong: the segment the name runs along; baseline is then its start, relative to the segment. */
    QLineF segment;
    /** Image: the symbol and where it goes. */
    QImage image;
    QTransform transform;
};

/** The label drawings of one tile, in the order the renderer made them. */
using TileLabels = std::vector<LabelDrawing>;

/** What one tile provider thread owns: map file, theme, display model and renderer. */
class Session
{
public:
    /** Tiles of 256 pixels times @p scale, rendered with the built-in theme. */
    explicit Session(float scale = 1);
    ~Session();

    int tileSize() const;
    /** Parses the theme now rather than on the first tile. */
    void prepare();

    /** The tile as the tile provider renders it. */
    QSharedPointer<MFTileBitmap> render(const MFTile &tile);
    /** The tile rendered, its label drawings written to @p labels. */
    QSharedPointer<MFTileBitmap> render(const MFTile &tile, TileLabels &labels);
    /** Forgets the labels of tiles rendered before, as a map or style switch does. */
    void forgetLabels();

    /**
     * The geometry floor: the tile's ways and points read and drawn straight
     * with QPainter (same antialiasing, no theme matching, no labels).
     */
    QImage drawStraight(const MFTile &tile);
    /**
     * The labels floor: the geometry floor, then @p labels drawn straight
     * with QPainter, nothing kept between tiles beyond Qt's own glyph cache:
     * letters with drawText(), halos as the text's outline stroked.
     */
    QImage drawStraight(const MFTile &tile, const TileLabels &labels);

    /** The image of a tile bitmap of the Qt back end. */
    static QImage imageOf(const QSharedPointer<MFTileBitmap> &bitmap);

private:
    void drawGeometry(const MFTile &tile, QPainter &painter);

    class Recorder;
    QSharedPointer<Recorder> recorder;
    std::unique_ptr<TileRendering> rendering;
};

} // namespace CityBench

#endif // CITYBENCH_H
