#pragma once

#include "AbstractAltitudeDataProvider.h"
#include "SRTMTile.h"

#include <QFile>
#include <QFuture>
#include <QGeoRectangle>
#include <QGeoShape>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>

class HttpFileDownloader;
class QIODevice;
class QMutexLocker;

/**
 * The offline elevation provider: heights interpolated bilinearly between
 * the four samples around each point in the SRTM height files of one folder
 * (format in SRTMTile.h, named like N47E011.hgt).
 *
 * Missing files are downloaded one after the other as "/hgt/<name>.hgt.zip"
 * from the program's own download server and extracted into the folder
 * while `automaticDownloadData` is on; the request is answered when the last
 * one is there; a download that fails leaves no archive behind, and the
 * answer gives, beside the missing heights, why it failed (the downloader's
 * text). An archive is downloaded into a hidden temporary of the folder
 * (WholeFile), extracted from there and removed; it never takes a name of
 * the folder, so a file of the user's named like an archive stays, and one
 * that a killed run left is removed by the next writer into the folder.
 * Providers sharing the folder fetch each file once: an archive another one
 * is writing (HeightArchiveClaims) is waited for. A provider that goes while
 * downloading removes its half archive. With `ignoreMissingData` on the request is answered at once
 * and points without a usable file get NoHeight; with both off a missing
 * file is an error answer.
 *
 * A void sample takes the highest valid one of its cell's four, a cell of
 * four void samples gives NoHeight, and a file that is not exactly
 * SRTMTile::FileSize bytes long counts as unreadable.
 *
 * Threads: requests, the downloader, cancelling and the options live on the
 * object's (GUI) thread; the file checks, the extraction and the height
 * computation run as jobs on the global thread pool, which the destructor
 * waits for. The mutex guards the missing-file queue, the requested points
 * and the open height file. The class also serves the hillshade tiles and
 * the 3D view with the height-file functions (HillshadeSRTMProvider).
 */
class SRTMAltitudeProvider : public AbstractAltitudeDataProvider
{
    Q_OBJECT
    Q_PROPERTY(bool automaticDownloadData READ automaticDownloadData WRITE set_automaticDownloadData
                   NOTIFY automaticDownloadDataChanged)
    Q_PROPERTY(bool ignoreMissingData READ ignoreMissingData WRITE set_ignoreMissingData
                   NOTIFY ignoreMissingDataChanged)

public:
    /// A provider over the height files in @p folder; no downloader until one is needed.
    explicit SRTMAltitudeProvider(const QString &folder, QObject *parent = nullptr);
    /// Cancels what runs and waits for the provider's pool jobs.
    ~SRTMAltitudeProvider() override;

    using AbstractAltitudeDataProvider::getAltitude;
    /// Starts a request; a newer request supersedes one whose check has not begun.
    void getAltitude(const QList<QGeoCoordinate> &coordinates) override;
    /// Closes the height file and drops the downloader; a running download is cancelled first.
    Q_INVOKABLE void deinitialize() override;
    Q_INVOKABLE bool hasOptions() override { return true; }
    /// "srtm_automatic_download" and "srtm_ignore_missing", taken without change signals.
    void setOptions(const QHash<QString, QString> &options) override;
    QHash<QString, QString> getOptions() override;
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    /// Stops the download or computation of the running request; processingCanceled() follows.
    void cancelRequest() override;

    /// Removes every "*.hgt" file of the folder.
    Q_INVOKABLE void deleteDownloadedData();
    /**
     * Asks for the heights of the whole-degree points of @p boundingBox, so
     * that its missing files are downloaded; a shape that is not a valid
     * rectangle gets an error answer.
     */
    Q_INVOKABLE void downloadData(const QGeoShape &boundingBox);

    bool automaticDownloadData() const { return m_automaticDownloadData; }
    bool ignoreMissingData() const { return m_ignoreMissingData; }

    /**
     * True when the height file of every point is there. Otherwise false,
     * and the missing files join the download queue (emptied first when
     * @p clearMissing) and download when `automaticDownloadData` is on, or
     * the request gets the error answer when it is off. When nothing is
     * missing, or missing files are ignored, the heights of the requested
     * points are computed (proccessCoordinates()). Any thread.
     */
    bool checkRequiredFiles(const QList<QGeoCoordinate> &points, bool clearMissing);
    /// Creates the downloader, on the object's thread, when there is none and automatic download is on.
    void initializeDownloader();

    /**
     * The tile name of a coordinate, like N47E011 or S01W001. The poles and
     * ±180° name the tiles beside them (N89, S90, E179, W180): no coordinate
     * names a file that cannot exist.
     */
    static QString getFilename(const QGeoCoordinate &coordinate);
    static QString getFilename(double latitude, double longitude);
    /**
     * The whole-degree points of @p rect, latitudes in the outer loop, both
     * ascending, the ends truncated toward zero; empty when a start lies
     * beyond its end (a rectangle over the 180th meridian).
     */
    static QList<QGeoCoordinate> getCoordinatesForBoundingBox(const QGeoRectangle &rect);
    /**
     * One point inside each height file that @p region covers, south to
     * north and west to east: the points downloadData() asks heights for.
     * Unlike getCoordinatesForBoundingBox(), a region between 0° and -1°
     * names its own files, not those north or east of it.
     */
    static QList<QGeoCoordinate> pointsForRegion(const QGeoRectangle &region);
    /// The folder of the height files.
    QString getSRTMFilesPath() const { return m_folder; }
    /// Whether @p size is that of a height file.
    static bool isFileSizeValid(qint64 size) { return size == SRTMTile::FileSize; }

public Q_SLOTS:
    bool set_automaticDownloadData(bool automaticDownloadData);
    bool set_ignoreMissingData(bool ignoreMissingData);
    /// set_automaticDownloadData() without a result.
    void setAutomaticDownload(bool enabled);

Q_SIGNALS:
    void automaticDownloadDataChanged(bool automaticDownloadData);
    void ignoreMissingDataChanged(bool ignoreMissingData);

protected:
    /**
     * Computes and answers the heights of the requested points. Runs on the
     * thread of its caller, which holds the mutex.
     */
    virtual void proccessCoordinates();
    /// Emits processingCanceled() and returns true when the request was cancelled.
    bool checkForCancel();

private Q_SLOTS:
    /// Downloads the next file of the queue, or computes the heights when it is empty; object's thread.
    void downloadNextMissingFile();
    void downloadFinished(QIODevice *device, const QString &message);
    /// A provider gave an archive up: a file this one waits for may be there, or free to fetch.
    void archiveReleased();

private:
    /// checkRequiredFiles() with the mutex already held through @p locker, which it may release.
    bool checkRequiredFilesLocked(const QList<QGeoCoordinate> &points, bool clearMissing, QMutexLocker &locker);
    /// The pool job of a request: the file check, unless request @p generation has been superseded.
    void runRequest(const QList<QGeoCoordinate> &points, unsigned generation);
    /// Pool job: unpacks the downloaded archive at @p zipPath into the folder and goes on with the queue.
    void extractDownloadedData(const QString &zipPath);
    /// Runs @p job on the global thread pool; the destructor waits for it.
    void startJob(const std::function<void()> &job);

    /// Forgets the archive in flight and releases its claim. Mutex held.
    void releaseArchiveInFlight();
    QString heightFilePath(const QString &name) const;
    /// The name by which the providers of the folder claim the archive of @p name (HeightArchiveClaims).
    QString archivePath(const QString &name) const;
    /// Makes the height file of @p name the open one; false when it cannot be used. Mutex held.
    bool openHeightFile(const QString &name);
    void closeHeightFile();
    /// The sample of row @p y from the south and column @p x from the west of the open file. Mutex held.
    qint16 srtmReadPx(int y, int x, int size);
    /// The height of @p point in the open file; NoHeight for a cell of four void samples. Mutex held.
    float heightInOpenFile(const QGeoCoordinate &point);

    const QString m_folder;
    std::atomic<bool> m_automaticDownloadData{true};
    std::atomic<bool> m_ignoreMissingData{false};

    QMutex m_mutex;
    QFile m_heightFile;
    /// The tile name of m_heightFile, also when it could not be used.
    QString m_heightFileName;
    /// The mapping of m_heightFile; null when the file is not usable.
    const uchar *m_heightData = nullptr;
    QList<QGeoCoordinate> m_requestedPoints;
    QStringList m_missingFiles;
    /// Whether a request waits for the downloads of the queue to be answered.
    bool m_requestWaiting = false;
    /// The tile whose archive this provider downloads or extracts, and has claimed.
    QString m_archiveInFlight;
    /// Why the last download of a tile failed, by tile name, until it is fetched again.
    QHash<QString, QString> m_downloadFailures;

    QPointer<HttpFileDownloader> m_downloader;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_downloadInProgress{false};
    std::atomic<unsigned> m_requestGeneration{0};

    QMutex m_jobsMutex;
    QList<QFuture<void>> m_jobs;
};
