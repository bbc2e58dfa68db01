#include "SRTMAltitudeProvider.h"

#include "HeightArchiveClaims.h"
#include "HeightFileReader.h"

#include <DefaultMapServers.h>
#include <HttpFileDownloader.h>
#include <MFRegularFile.h>
#include <WholeFile.h>
#include <ZipExtractor.h>

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>
#include <QtDebug>

#include <algorithm>

namespace {

const QString AutomaticDownloadOption = QStringLiteral("srtm_automatic_download");
const QString IgnoreMissingOption = QStringLiteral("srtm_ignore_missing");

} // namespace

SRTMAltitudeProvider::SRTMAltitudeProvider(const QString &folder, QObject *parent)
    : AbstractAltitudeDataProvider(QT_TR_NOOP("SRTM offline"), QStringLiteral("srtm_offline"), false, parent)
    , m_folder(folder)
{
    // Another provider of the folder may fetch a file this one waits for.
    // Queued: a release comes from code that holds the mutex of its provider, this one's included.
    connect(HeightArchiveClaims::instance(), &HeightArchiveClaims::released, this,
            &SRTMAltitudeProvider::archiveReleased, Qt::QueuedConnection);
}

SRTMAltitudeProvider::~SRTMAltitudeProvider()
{
    m_cancel = true;
    QList<QFuture<void>> jobs;
    {
        QMutexLocker locker(&m_jobsMutex);
        jobs = m_jobs;
    }
    for (QFuture<void> &job : jobs)
        job.waitForFinished();
    QMutexLocker locker(&m_mutex);
    closeHeightFile();
    if (!m_archiveInFlight.isEmpty()) {
        // Still downloading: the half archive goes with its object, a child of the provider.
        delete m_downloader;
        HeightArchiveClaims::instance()->release(archivePath(m_archiveInFlight));
    }
}

QString SRTMAltitudeProvider::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/SRTMAltitudeProviderOptions.qml");
}

void SRTMAltitudeProvider::setOptions(const QHash<QString, QString> &options)
{
    if (auto it = options.constFind(AutomaticDownloadOption); it != options.cend())
        m_automaticDownloadData = convertToBool(*it);
    if (auto it = options.constFind(IgnoreMissingOption); it != options.cend())
        m_ignoreMissingData = convertToBool(*it);
}

QHash<QString, QString> SRTMAltitudeProvider::getOptions()
{
    return {{AutomaticDownloadOption, convertToString(m_automaticDownloadData)},
            {IgnoreMissingOption, convertToString(m_ignoreMissingData)}};
}

bool SRTMAltitudeProvider::set_automaticDownloadData(bool automaticDownloadData)
{
    if (m_automaticDownloadData == automaticDownloadData)
        return false;
    m_automaticDownloadData = automaticDownloadData;
    // A user of the height functions that turns the option on later expects
    // missing files to download from now on.
    initializeDownloader();
    Q_EMIT automaticDownloadDataChanged(automaticDownloadData);
    return true;
}

bool SRTMAltitudeProvider::set_ignoreMissingData(bool ignoreMissingData)
{
    if (m_ignoreMissingData == ignoreMissingData)
        return false;
    m_ignoreMissingData = ignoreMissingData;
    Q_EMIT ignoreMissingDataChanged(ignoreMissingData);
    return true;
}

void SRTMAltitudeProvider::setAutomaticDownload(bool enabled)
{
    set_automaticDownloadData(enabled);
}

QString SRTMAltitudeProvider::getFilename(const QGeoCoordinate &coordinate)
{
    return getFilename(coordinate.latitude(), coordinate.longitude());
}

QString SRTMAltitudeProvider::getFilename(double latitude, double longitude)
{
    const int n = SRTMTile::southEdge(latitude);
    const int m = SRTMTile::westEdge(longitude);
    return QString::asprintf("%c%02d%c%03d", n >= 0 ? 'N' : 'S', qAbs(n), m >= 0 ? 'E' : 'W', qAbs(m));
}

QList<QGeoCoordinate> SRTMAltitudeProvider::getCoordinatesForBoundingBox(const QGeoRectangle &rect)
{
    const int firstLatitude = int(rect.bottomRight().latitude());
    const int lastLatitude = int(rect.topLeft().latitude());
    const int firstLongitude = int(rect.topLeft().longitude());
    const int lastLongitude = int(rect.bottomRight().longitude());
    QList<QGeoCoordinate> points;
    for (int latitude = firstLatitude; latitude <= lastLatitude; ++latitude) {
        for (int longitude = firstLongitude; longitude <= lastLongitude; ++longitude)
            points.append(QGeoCoordinate(latitude, longitude));
    }
    return points;
}

QList<QGeoCoordinate> SRTMAltitudeProvider::pointsForRegion(const QGeoRectangle &region)
{
    return HeightFileReader::pointsPerFile(region.bottomRight().latitude(), region.topLeft().latitude(),
                                           region.topLeft().longitude(), region.bottomRight().longitude());
}

QString SRTMAltitudeProvider::heightFilePath(const QString &name) const
{
    return HeightFileReader::path(m_folder, name);
}

QString SRTMAltitudeProvider::archivePath(const QString &name) const
{
    return m_folder + QDir::separator() + name + QStringLiteral(".hgt.zip");
}

void SRTMAltitudeProvider::startJob(const std::function<void()> &job)
{
    QMutexLocker locker(&m_jobsMutex);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const QFuture<void> &f) { return f.isFinished(); }),
                 m_jobs.end());
    m_jobs.append(QtConcurrent::run(QThreadPool::globalInstance(), job));
}

void SRTMAltitudeProvider::getAltitude(const QList<QGeoCoordinate> &coordinates)
{
    m_cancel = false;
    const unsigned generation = ++m_requestGeneration;
    initializeDownloader();
    // The points are taken under the mutex inside the job, so that a job
    // computing an earlier request never sees them change halfway.
    startJob([this, coordinates, generation]() { runRequest(coordinates, generation); });
}

void SRTMAltitudeProvider::runRequest(const QList<QGeoCoordinate> &points, unsigned generation)
{
    QMutexLocker locker(&m_mutex);
    if (generation != m_requestGeneration)
        return;
    m_requestedPoints = points;
    checkRequiredFilesLocked(points, true, locker);
}

void SRTMAltitudeProvider::initializeDownloader()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &SRTMAltitudeProvider::initializeDownloader, Qt::QueuedConnection);
        return;
    }
    if (m_downloader || !m_automaticDownloadData)
        return;
    m_downloader = new HttpFileDownloader(true, this);
    connect(m_downloader, &HttpFileDownloader::downloadFinished, this, &SRTMAltitudeProvider::downloadFinished);
}

bool SRTMAltitudeProvider::checkRequiredFiles(const QList<QGeoCoordinate> &points, bool clearMissing)
{
    QMutexLocker locker(&m_mutex);
    return checkRequiredFilesLocked(points, clearMissing, locker);
}

bool SRTMAltitudeProvider::checkRequiredFilesLocked(const QList<QGeoCoordinate> &points, bool clearMissing,
                                                    QMutexLocker &locker)
{
    if (clearMissing)
        m_missingFiles.clear();
    QStringList newNames;
    bool missingSeen = false;
    QString lastName;
    for (const QGeoCoordinate &point : points) {
        const QString name = getFilename(point);
        if (name == lastName)
            continue;
        lastName = name;
        if (QFile::exists(heightFilePath(name)))
            continue;
        missingSeen = true;
        if (m_missingFiles.contains(name) || newNames.contains(name) || name == m_archiveInFlight)
            continue;
        // Fetched anew, so whatever failed before no longer stands for it.
        m_downloadFailures.remove(name);
        newNames.prepend(name);
    }

    // A missing file that is already queued or on its way is waited for, not answered without.
    const bool waitingForDownloads = m_automaticDownloadData && (!m_archiveInFlight.isEmpty()
                                                                 || !m_missingFiles.isEmpty());
    if (m_ignoreMissingData || (newNames.isEmpty() && !(missingSeen && waitingForDownloads))) {
        m_requestWaiting = false;
        proccessCoordinates();
        return !missingSeen;
    }
    m_missingFiles = newNames + m_missingFiles;
    m_requestWaiting = m_automaticDownloadData;
    if (!m_automaticDownloadData) {
        answerError(tr("Missing SRTM data. Please download the missing files or enable the automatic download "
                       "option in the settings."));
        return false;
    }
    if (!m_downloadInProgress) {
        locker.unlock();
        downloadNextMissingFile();
    }
    return false;
}

void SRTMAltitudeProvider::downloadNextMissingFile()
{
    // The downloader belongs to the object's thread; pool jobs hand the next step over to it.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &SRTMAltitudeProvider::downloadNextMissingFile, Qt::QueuedConnection);
        return;
    }
    if (checkForCancel())
        return;
    initializeDownloader();
    if (!m_downloader || m_downloadInProgress)
        return;

    QMutexLocker locker(&m_mutex);
    if (!m_archiveInFlight.isEmpty())
        return;
    // A file that arrived meanwhile (another provider of the folder fetched it) is not fetched again.
    m_missingFiles.erase(std::remove_if(m_missingFiles.begin(), m_missingFiles.end(),
                                        [this](const QString &name) { return QFile::exists(heightFilePath(name)); }),
                         m_missingFiles.end());
    if (m_missingFiles.isEmpty()) {
        locker.unlock();
        // Only a request that waits for the downloads is answered; one answered meanwhile is not answered twice.
        startJob([this]() {
            QMutexLocker jobLocker(&m_mutex);
            if (!m_requestWaiting)
                return;
            m_requestWaiting = false;
            proccessCoordinates();
        });
        return;
    }
    if (m_downloader->isBusy())
        return;
    // The first file no other provider is fetching; when all are, their releases bring the next step.
    const auto free = std::find_if(m_missingFiles.begin(), m_missingFiles.end(), [this](const QString &name) {
        return HeightArchiveClaims::instance()->claim(archivePath(name));
    });
    if (free == m_missingFiles.end())
        return;

    m_downloadInProgress = true;
    const QString name = *free;
    m_missingFiles.erase(free);
    m_archiveInFlight = name;
    // A hidden temporary, never a name of the folder, which may hold a file
    // of the user's; a child, so that a download still running when the
    // provider goes takes its file along. It is never committed: the archive
    // goes once extracted.
    auto *archive = new WholeFile(m_folder, this);
    Q_EMIT progressMessage(tr("Downloading altitude file (remaining files: %Ln)", "", m_missingFiles.size()));
    const QUrl url(DefaultMapServers::ownServer(DefaultMapServers::DownloadHost) + QStringLiteral("/hgt/") + name
                   + QStringLiteral(".hgt.zip"));
    locker.unlock();
    if (!m_downloader->startDownload(url, archive)) {
        // Refused before anything began: nothing will answer, so the step ends here.
        archive->deleteLater();
        m_downloadInProgress = false;
        QMutexLocker relocker(&m_mutex);
        releaseArchiveInFlight();
    }
}

void SRTMAltitudeProvider::releaseArchiveInFlight()
{
    const QString archive = archivePath(m_archiveInFlight);
    m_archiveInFlight.clear();
    HeightArchiveClaims::instance()->release(archive);
}

void SRTMAltitudeProvider::archiveReleased()
{
    if (m_cancel || m_downloadInProgress)
        return;
    {
        QMutexLocker locker(&m_mutex);
        // Only a provider that waits for others' files takes the next step here; its own step follows its extraction.
        if (m_missingFiles.isEmpty() || !m_archiveInFlight.isEmpty())
            return;
    }
    downloadNextMissingFile();
}

void SRTMAltitudeProvider::downloadFinished(QIODevice *device, const QString &message)
{
    if (!message.isEmpty())
        qWarning().noquote() << "Download problem: " + message;
    auto *archive = qobject_cast<WholeFile *>(device);
    m_downloadInProgress = false;

    const bool canceled = checkForCancel();
    if (!canceled && message.isEmpty() && archive) {
        const QString path = archive->fileName();
        startJob([this, path, archive]() {
            extractDownloadedData(path);
            // Its temporary goes with it, from the provider's thread; with the provider, should that go first.
            QMetaObject::invokeMethod(this, [archive] { delete archive; }, Qt::QueuedConnection);
        });
        return;
    }
    // Cancelled or failed: what the download left is at most the start of an archive, never opened; it
    // goes with its temporary.
    if (device)
        device->deleteLater();
    {
        QMutexLocker locker(&m_mutex);
        if (canceled)
            m_requestWaiting = false;
        else
            m_downloadFailures.insert(m_archiveInFlight, message);
        releaseArchiveInFlight();
    }
    // The answer tells why the file is missing; the queue goes on.
    if (!canceled)
        downloadNextMissingFile();
}

void SRTMAltitudeProvider::extractDownloadedData(const QString &zipPath)
{
    {
        QMutexLocker locker(&m_mutex);
        Q_EMIT progressMessage(
            tr("Extracting downloaded altitude file (remaining files: %Ln)", "", m_missingFiles.size()));
    }
    if (ZipExtractor::extract(zipPath, m_folder, {QStringLiteral("hgt")}, false, true, 0, true).isEmpty())
        qWarning().noquote() << "Error extracting " + zipPath;
    {
        QMutexLocker locker(&m_mutex);
        releaseArchiveInFlight();
    }
    downloadNextMissingFile();
}

bool SRTMAltitudeProvider::checkForCancel()
{
    if (!m_cancel)
        return false;
    Q_EMIT processingCanceled();
    return true;
}

void SRTMAltitudeProvider::cancelRequest()
{
    m_cancel = true;
    // The abort ends in downloadFinished() with an error, which removes the partial archive.
    if (m_downloader)
        m_downloader->cancelDownload();
    m_downloadInProgress = false;
}

void SRTMAltitudeProvider::deinitialize()
{
    if (m_downloadInProgress)
        cancelRequest();
    QMutexLocker locker(&m_mutex);
    closeHeightFile();
    if (m_downloader) {
        m_downloader->disconnect(this);
        m_downloader->deleteLater();
        m_downloader = nullptr;
    }
}

void SRTMAltitudeProvider::deleteDownloadedData()
{
    QMutexLocker locker(&m_mutex);
    closeHeightFile();
    QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.hgt")}, QDir::Files)) {
        if (!folder.remove(name))
            qWarning().noquote() << "Error deleting " + name;
    }
}

void SRTMAltitudeProvider::downloadData(const QGeoShape &boundingBox)
{
    if (boundingBox.type() != QGeoShape::RectangleType || !boundingBox.isValid()) {
        qWarning("Error: SRTMAltitudeProvider::downloadData() shape is not a rectangle");
        // Without an answer the progress indicator of the caller would stay shown.
        answerError(tr("The region to download is not a valid rectangle."));
        return;
    }
    getAltitude(pointsForRegion(QGeoRectangle(boundingBox)));
}

void SRTMAltitudeProvider::closeHeightFile()
{
    if (m_heightData)
        m_heightFile.unmap(const_cast<uchar *>(m_heightData));
    m_heightData = nullptr;
    m_heightFile.close();
    m_heightFileName.clear();
}

bool SRTMAltitudeProvider::openHeightFile(const QString &name)
{
    if (name == m_heightFileName)
        return m_heightData;
    closeHeightFile();
    m_heightFileName = name;
    m_heightFile.setFileName(heightFilePath(name));
    // A FIFO or a device in the folder would be read for ever.
    if (!MFRegularFile::open(m_heightFile)) {
        qWarning().noquote() << "Error opening file " + m_heightFile.fileName();
        return false;
    }
    if (!isFileSizeValid(m_heightFile.size())) {
        qWarning().noquote() << "Error opening file " + m_heightFile.fileName() << "- it holds"
                             << m_heightFile.size() << "bytes instead of" << SRTMTile::FileSize;
        return false;
    }
    m_heightData = m_heightFile.map(0, SRTMTile::FileSize);
    if (!m_heightData)
        qWarning().noquote() << "Error opening file " + m_heightFile.fileName() << "-" << m_heightFile.errorString();
    return m_heightData;
}

qint16 SRTMAltitudeProvider::srtmReadPx(int y, int x, int size)
{
    // The cell of a point on the northern or eastern edge reaches one sample
    // beyond the grid; its weight is 0, so it is not read.
    if (y < 0 || x < 0 || y >= size || x >= size)
        return SRTMTile::VoidSample;
    const qint16 sample =
        SRTMTile::readSample(y, x, size, reinterpret_cast<const char *>(m_heightData), SRTMTile::FileSize);
    if (sample == SRTMTile::VoidSample)
        qWarning("ERROR: Void pixel found on xy(%d,%d).", x, y);
    return sample;
}

float SRTMAltitudeProvider::heightInOpenFile(const QGeoCoordinate &point)
{
    const SRTMTile::Cell cell = SRTMTile::cellOf(point.latitude(), point.longitude());
    SRTMTile::Corners corners;
    corners.southWest = srtmReadPx(cell.u, cell.v, SRTMTile::GridSize);
    corners.north = srtmReadPx(cell.u + 1, cell.v, SRTMTile::GridSize);
    corners.east = srtmReadPx(cell.u, cell.v + 1, SRTMTile::GridSize);
    corners.northEast = srtmReadPx(cell.u + 1, cell.v + 1, SRTMTile::GridSize);
    if (!SRTMTile::fillVoids(corners))
        return NoHeight;
    return SRTMTile::interpolate(corners, cell);
}

void SRTMAltitudeProvider::proccessCoordinates()
{
    if (checkForCancel())
        return;
    Q_EMIT progressMessage(tr("Calculating altitude data..."));
    // A file that could not be used is tried again by each request: it may have arrived since.
    if (!m_heightData)
        closeHeightFile();
    const QList<QGeoCoordinate> points = m_requestedPoints;
    QVector<float> heights;
    heights.reserve(points.size());
    // Why points have no height: the failures of their files' downloads, each told once.
    QStringList failures;
    for (const QGeoCoordinate &point : points) {
        const QString name = getFilename(point);
        const bool readable = openHeightFile(name);
        heights.append(readable ? heightInOpenFile(point) : NoHeight);
        const QString failure = m_downloadFailures.value(name);
        if (!readable && !failure.isEmpty() && !failures.contains(failure))
            failures.append(failure);
    }
    Q_EMIT altitudeReady(heights, points, failures.join(QLatin1Char('\n')));
}
