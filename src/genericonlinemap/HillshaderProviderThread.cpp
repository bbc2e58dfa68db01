/*
 * Turns queued tile jobs into shaded PNG tiles on a worker thread. run() takes the work pass by
 * pass, and serve() carries a job through checking, loading and sampling the height files to the
 * shading, answering without data where one of these steps fails. The shading settings reach the
 * worker as a copy under jobMutex, while the loaded height files stay with the worker and need no
 * lock.
 */
#include "HillshaderProviderThread.h"

#include "HillshadeTileMaker.h"

#include <GlobalSettings.h>
#include <HeightFileReader.h>
#include <HillshadeSRTMProvider.h>
#include <MFBoundingBox.h>
#include <MFTile.h>

#include <QDebug>
#include <QMutexLocker>

HillshaderProviderThread::HillshaderProviderThread(GlobalSettings *settings, QObject *parent)
    : AbstractTileProviderThread(settings, parent)
{
    // Without settings the defaults of ShadeSettings stand: 256 pixels, factor 32, zoom limit 6.
    const QString folder = settings ? settings->elevationDataCachePath() : QString();
    m_provider = new HillshadeSRTMProvider(folder, this);
    m_provider->set_ignoreMissingData(false);
    if (settings) {
        m_provider->set_automaticDownloadData(settings->hillshadingAutomaticDownload());
        m_shadeSettings = {settings->mapsforgeTileSize(), settings->hillshadingFilterFactor(),
                           settings->srtmZoomLevelLimit()};
        connect(settings, &GlobalSettings::hillshadingAutomaticDownloadChanged, m_provider,
                &HillshadeSRTMProvider::setAutomaticDownload);
        connect(settings, &GlobalSettings::mapsforgeTileSizeChanged, this, [this](int size) {
            // This runs on the thread that owns the object while the worker may be copying the
            // settings, hence the lock.
            QMutexLocker locker(&jobMutex);
            m_shadeSettings.tileSize = size;
        });
        connect(settings, &GlobalSettings::hillshadingFilterFactorChanged, this, [this](int factor) {
            QMutexLocker locker(&jobMutex);
            m_shadeSettings.filterFactor = factor;
        });
    }
    m_provider->initializeDownloader();

    // A job queued while the worker was leaving for missing files found it
    // still running and only woke it: start it again for that job.
    connect(this, &QThread::finished, this, [this] {
        // The signal comes from the worker thread and is delivered queued, so jobs may have
        // arrived by now. A requested stop must not be undone by a restart.
        if (!isStopRequested() && hasQueuedJobs())
            startOrWake();
    });
}

HillshaderProviderThread::~HillshaderProviderThread()
{
    // The worker uses this class's members and its run(), so it has to end before they are
    // destroyed.
    stopWorker();
}

HillshaderProviderThread::ShadeSettings HillshaderProviderThread::shadeSettings() const
{
    // One copy serves a whole tile: shadeTile() rejects a grid whose size does not fit the tile
    // size it is given.
    QMutexLocker locker(&jobMutex);
    return m_shadeSettings;
}

void HillshaderProviderThread::run()
{
    bool filesMissing = false;
    while (!isStopRequested()) {
        const WorkerPass pass = takeWork();
        // serve() stands left of the || so that it still runs once filesMissing is set; the other
        // order would skip it and leave the job unanswered.
        if (const std::optional<TileJob> job = servableJob(pass))
            filesMissing = serve(*job, shadeSettings()) == Outcome::FilesMissing || filesMissing;
        // Missing files end the run, but only once the jobs queued meanwhile
        // are answered: nothing would answer them until the next start.
        if (filesMissing && !hasQueuedJobs())
            return;
        // Trimming waits until the job is done, so a tile may hold more files than the limit while
        // it is sampled.
        trimHeightFiles();
        waitForWork();
    }
}

HillshaderProviderThread::Outcome HillshaderProviderThread::serve(const TileJob &job, const ShadeSettings &settings)
{
    // The limit itself is excluded: with a limit of 6, zoom 7 is the first to be shaded.
    if (job.zoom <= settings.zoomLimit) {
        answerData(job, QByteArray());
        return Outcome::Answered;
    }

    const MFBoundingBox box = MFTile(job.x, job.y, job.zoom, 256).getBoundingBox();
    const int size = settings.tileSize + 2;
    // The samples reach from the north and west edges to one step short of the south and east edges.
    const QList<QGeoCoordinate> points = HeightFileReader::pointsPerFile(
        box.maxLatitude - (size - 1) * ((box.maxLatitude - box.minLatitude) / size), box.maxLatitude,
        box.minLongitude, box.minLongitude + (size - 1) * ((box.maxLongitude - box.minLongitude) / size));
    if (!m_provider->checkForRequiredFiles(points)) {
        answerData(job, QByteArray());
        return Outcome::FilesMissing;
    }

    // Each name is kept once, because sampleHeights() takes a single name to mean that one file
    // covers the whole tile.
    QStringList names;
    for (const QGeoCoordinate &point : points) {
        const QString name = SRTMAltitudeProvider::getFilename(point);
        if (!names.contains(name))
            names.append(name);
    }
    QVector<float> heights;
    if (!loadHeightFiles(names) || !sampleHeights(box, names, size, heights)) {
        answerData(job, QByteArray());
        return Outcome::Answered;
    }
    answerData(job, HillshadeTileMaker::encodeTile(
                        HillshadeTileMaker::shadeTile(heights, settings.tileSize, settings.filterFactor)));
    return Outcome::Answered;
}

bool HillshaderProviderThread::loadHeightFiles(const QStringList &names)
{
    for (const QString &name : names) {
        if (m_heightFiles.contains(name))
            continue;
        const QByteArray data = HeightFileReader::read(m_provider->getSRTMFilesPath(), name);
        // A failed read is not stored, so the next tile that needs the file tries again; files
        // loaded before it stay in memory.
        if (data.isEmpty())
            return false;
        m_heightFiles.insert(name, data);
    }
    return true;
}

bool HillshaderProviderThread::sampleHeights(const MFBoundingBox &box, const QStringList &names, int size,
                                             QVector<float> &heights) const
{
    // Dividing by the number of samples puts the last one a step short of the edge: a tile size of
    // 256 gives 258 samples, the last at 257/258 of the box. serve() picks the files with the same
    // step, so change both together.
    const double latStep = (box.maxLatitude - box.minLatitude) / size;
    const double lonStep = (box.maxLongitude - box.minLongitude) / size;
    heights.resize(size * size);

    // The file is looked up again only where the tile name changes along the scan.
    QString currentName;
    QByteArray current;
    for (int i = 0; i < size; ++i) {
        const double latitude = box.maxLatitude - i * latStep;
        for (int j = 0; j < size; ++j) {
            const double longitude = box.minLongitude + j * lonStep;
            const QString name =
                names.size() == 1 ? names.constFirst() : SRTMAltitudeProvider::getFilename(latitude, longitude);
            if (name != currentName) {
                currentName = name;
                current = m_heightFiles.value(name);
            }
            // A name that is not in memory yields an empty array from value(), which ends the
            // sampling here.
            if (current.isEmpty()) {
                qWarning().noquote() << "Buffer null" << longitude << "min:" << box.minLongitude
                                     << "max:" << box.maxLongitude << "," << names;
                return false;
            }
            // Rows run from north to south, as shadeTile() expects: with size 258, the first
            // sample of the second row has index 258.
            heights[i * size + j] = HillshadeSRTMProvider::getHeightForCoordinate(latitude, longitude, current);
        }
    }
    return true;
}

void HillshaderProviderThread::trimHeightFiles()
{
    // The hash has no order of age, so an arbitrary file goes, perhaps the one just used; it is
    // read again when needed.
    while (m_heightFiles.size() > heightFileCacheSize)
        m_heightFiles.erase(m_heightFiles.begin());
}
