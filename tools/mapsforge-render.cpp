// mapsforge-render [--scale F] MAP THEME ZOOM X Y [OUT.png]
//
// Renders one tile of a Mapsforge map file with a render theme to a PNG, or,
// when X and Y are ranges FIRST:LAST, that block of tiles rendered tile by
// tile (as a map view requests them) and stitched into one PNG. THEME is a
// theme file or "builtin" for the theme compiled into the engine. Rendering
// runs on a worker thread that owns the map file, theme and renderer, as the
// tile provider's thread does. The tool prints the time of each tile and, last,
// the processor time and peak memory it used.

#include "MFBuiltInRenderTheme.h"
#include "MFDatabaseRenderer.h"
#include "MFDisplayModel.h"
#include "MFExternalRenderTheme.h"
#include "MFMapFile.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"
#include "MFTile.h"
#include "MFTileBitmap.h"
#include "QMFGraphicFactory.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>

namespace {

enum ExitCode { Success = 0, CannotOpen = 1, Usage = 2, RenderFailed = 3 };

/** The longest side of the image written, in pixels: 32 tiles at scale 1, 256 MB of pixels at most. */
constexpr int MAX_IMAGE_SIDE = 8192;

struct TileRange
{
    int first = -1;
    int last = -1;
    int count() const { return last - first + 1; }
};

/** "N" or "FIRST:LAST" within 0 … @p maxTileNumber; an invalid range otherwise. */
TileRange parseRange(const QString &text, int maxTileNumber)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 2)
        return {};
    bool firstOk = false;
    bool lastOk = false;
    TileRange range;
    range.first = parts.first().toInt(&firstOk);
    range.last = parts.last().toInt(&lastOk);
    if (!firstOk || !lastOk || range.first < 0 || range.last < range.first || range.last > maxTileNumber)
        return {};
    return range;
}

/** What the worker thread renders and what it reports back. */
struct RenderRequest
{
    QString mapPath;
    QString themePath;
    float scale = 1;
    int zoom = 0;
    TileRange columns;
    TileRange rows;

    QImage image;
    QString error;
    QStringList timings;
};

/**
 * Renders the request's tiles one after another on the calling thread, which
 * owns every engine object made here.
 */
void render(RenderRequest &request)
{
    const QSharedPointer<MFGraphicFactory> factory(new QMFGraphicFactory);
    const QSharedPointer<MFDisplayModel> displayModel(new MFDisplayModel);
    displayModel->setUserScaleFactor(request.scale);
    const int tileSize = displayModel->getTileSize();

    const QSharedPointer<MFMapFile> mapFile(new MFMapFile(new QFile(request.mapPath), QString()));
    if (!mapFile->openFile()) {
        request.error = QStringLiteral("cannot open the map file ") + request.mapPath;
        return;
    }
    const QSharedPointer<MFXmlRenderTheme> theme(new MFExternalRenderTheme(new QFile(request.themePath), nullptr));
    const QSharedPointer<MFRenderThemeFuture> themeFuture(new MFRenderThemeFuture(factory, theme, displayModel));
    if (!themeFuture->get()) {
        request.error = QStringLiteral("cannot read the render theme ") + request.themePath;
        return;
    }
    MFDatabaseRenderer renderer(mapFile, factory, QSharedPointer<MFTileCache>(), true, true);

    request.image = QImage(request.columns.count() * tileSize, request.rows.count() * tileSize,
                           QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&request.image);
    for (int y = request.rows.first; y <= request.rows.last; ++y) {
        for (int x = request.columns.first; x <= request.columns.last; ++x) {
            QElapsedTimer timer;
            timer.start();
            const QSharedPointer<MFRendererJob> job(new MFRendererJob(MFTile(x, y, request.zoom, tileSize), mapFile,
                                                                      themeFuture, displayModel, 1.0f, false, false));
            const QSharedPointer<MFTileBitmap> bitmap = renderer.executeJob(job);
            // The tile provider hands tiles on as PNG; so does this tool.
            QBuffer png;
            png.open(QIODevice::WriteOnly);
            QImage tile;
            if (!bitmap || !bitmap->compress(&png) || !tile.loadFromData(png.data(), "PNG")) {
                request.error = QStringLiteral("tile %1/%2/%3 failed").arg(request.zoom).arg(x).arg(y);
                return;
            }
            request.timings << QStringLiteral("%1/%2/%3: %4 ms")
                                   .arg(request.zoom).arg(x).arg(y).arg(timer.nsecsElapsed() / 1e6, 0, 'f', 1);
            painter.drawImage((x - request.columns.first) * tileSize, (y - request.rows.first) * tileSize, tile);
        }
    }
}

/** What this process used so far: processor time of all threads and its largest resident memory. */
QString usageReport()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return QString();
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#ifdef Q_OS_MACOS
    const double megabytes = double(usage.ru_maxrss) / (1024 * 1024); // bytes
#else
    const double megabytes = double(usage.ru_maxrss) / 1024; // kilobytes
#endif
    return QStringLiteral("processor time: %1 s\npeak memory: %2 MB\n")
        .arg(seconds, 0, 'f', 3)
        .arg(megabytes, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // A command-line tool: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders map tiles of a Mapsforge map file to a PNG. X and Y are tile numbers or ranges FIRST:LAST, "
        "whose tiles are stitched into one image."));
    parser.addHelpOption();
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Scale factor of tiles and theme (1 gives 256-pixel tiles)."),
                                         QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOption(scaleOption);
    parser.addPositionalArgument(QStringLiteral("map"), QStringLiteral("The map file."));
    parser.addPositionalArgument(QStringLiteral("theme"), QStringLiteral("A theme file, or \"builtin\"."));
    parser.addPositionalArgument(QStringLiteral("zoom"), QStringLiteral("Zoom level, 0 to 22."));
    parser.addPositionalArgument(QStringLiteral("x"), QStringLiteral("Tile column or FIRST:LAST."));
    parser.addPositionalArgument(QStringLiteral("y"), QStringLiteral("Tile row or FIRST:LAST."));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("[out.png]"));
    parser.process(application);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 5 || arguments.size() > 6) {
        err << "usage: mapsforge-render [--scale F] MAP THEME ZOOM X Y [OUT.png]\n";
        return Usage;
    }

    RenderRequest request;
    request.mapPath = arguments.at(0);
    if (arguments.at(1) == QLatin1String("builtin")) {
        MFBuiltInRenderTheme::initResources();
        request.themePath = MFBuiltInRenderTheme::fileName();
    } else {
        request.themePath = arguments.at(1);
    }
    bool ok = false;
    request.zoom = arguments.at(2).toInt(&ok);
    if (!ok || request.zoom < 0 || request.zoom > 22) {
        err << QStringLiteral("the zoom level must lie in 0 … 22: ") << arguments.at(2) << '\n';
        return Usage;
    }
    request.scale = parser.value(scaleOption).toFloat(&ok);
    if (!ok || !(request.scale >= 0.25f && request.scale <= 8)) {
        err << QStringLiteral("the scale must lie in 0.25 … 8: ") << parser.value(scaleOption) << '\n';
        return Usage;
    }
    const int maxTileNumber = MFTile::getMaxTileNumber(request.zoom);
    request.columns = parseRange(arguments.at(3), maxTileNumber);
    request.rows = parseRange(arguments.at(4), maxTileNumber);
    if (request.columns.first < 0 || request.rows.first < 0) {
        err << "tile numbers at zoom level " << request.zoom << QStringLiteral(" lie in 0 … ") << maxTileNumber
            << ", a range is FIRST:LAST\n";
        return Usage;
    }
    MFDisplayModel displayModel;
    displayModel.setUserScaleFactor(request.scale);
    const int tileSize = displayModel.getTileSize();
    if (qint64(request.columns.count()) * tileSize > MAX_IMAGE_SIDE
        || qint64(request.rows.count()) * tileSize > MAX_IMAGE_SIDE) {
        err << "a block may have at most " << MAX_IMAGE_SIDE / tileSize << " tiles of " << tileSize
            << " pixels along each side\n";
        return Usage;
    }
    for (const QString &path : {request.mapPath, request.themePath}) {
        if (!QFileInfo(path).isFile()) {
            err << (QFileInfo::exists(path) ? "not a regular file: " : "no such file: ") << path << '\n';
            return CannotOpen;
        }
    }
    const QString outPath = arguments.size() > 5 ? arguments.at(5)
                                                 : QStringLiteral("tile-%1-%2-%3.png")
                                                       .arg(request.zoom).arg(arguments.at(3), arguments.at(4))
                                                       .replace(QLatin1Char(':'), QLatin1Char('_'));

    QThread *worker = QThread::create([&request] { render(request); });
    worker->start();
    worker->wait();
    delete worker;

    for (const QString &timing : qAsConst(request.timings))
        out << timing << '\n';
    out << usageReport();
    if (!request.error.isEmpty()) {
        err << request.error << '\n';
        return request.image.isNull() ? CannotOpen : RenderFailed;
    }
    if (!request.image.save(outPath, "PNG")) {
        err << "cannot write " << outPath << '\n';
        return CannotOpen;
    }
    out << "wrote " << outPath << " (" << request.image.width() << " x " << request.image.height() << ")\n";
    return Success;
}
