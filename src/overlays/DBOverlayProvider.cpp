/*
 * Loads the features of an SQLite overlay file for the map view. open() validates the file, fills
 * the properties from its `info` table and prepares the query; loadNewObjects() then queues passes
 * on the global pool, and each runs that query and hands the new features to publishObject(). The
 * database mutex covers the file, its statements and the icon bookkeeping, so passes run one after
 * another. The atomic stop request reaches a pass that holds this mutex. cleanup() leaves the
 * request set, so loading again has to go through startLoading(), which clears it before opening.
 */
#include "DBOverlayProvider.h"

#include "MapOverlayObject.h"

#include <GlobalSettings.h>
#include <sqlite/SqliteDatabase.h>
#include <sqlite/SqliteException.h>
#include <sqlite/SqliteStatement.h>
#include <sqlite/StoredText.h>

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtDebug>

using sqlite::cutText;
using sqlite::unquoteQuotes;

namespace {

const char *const sourceFile = "overlays/dboverlayprovider";

// The one query of a pass: the features wholly inside a box whose zoom range
// holds the zoom level, served by the index index_overlaylocation. Names and
// descriptions are cut as they are read (sqlite::maxNameLength, maxTextLength).
const QString passQuery = QStringLiteral(
    "SELECT overlay_id, overlay_min_lat, overlay_min_lon, overlay_max_lat, overlay_max_lon, "
    "overlay_type, overlay_shape, substr(overlay_name, 1, %2), substr(overlay_description, 1, %3), "
    "overlay_url, image_name, "
    "overlay_color_stroke, overlay_color_fill, overlay_min_zoom, overlay_max_zoom FROM overlays "
    "WHERE overlay_min_zoom <= ?1 AND overlay_max_zoom >= ?1 AND overlay_max_lat <= ?2 "
    "AND overlay_min_lon >= ?3 AND overlay_min_lat >= ?4 AND overlay_max_lon <= ?5 LIMIT %1");

// The fallback stands in for a missing key alone; a value that is present but no number gives 0.
double numberOf(const QHash<QString, QString> &info, const QString &key, double fallback)
{
    const auto it = info.constFind(key);
    return it == info.cend() ? fallback : it.value().toDouble();
}

/// The value of @p key followed by "_" and @p language, else the value of @p key.
QString localized(const QHash<QString, QString> &info, const QString &key, const QString &language)
{
    // With key "name" and language "de", "name_de" wins, then "name", then an empty text. An empty
    // "name_de" still wins, because only its absence counts.
    return info.value(key + QLatin1Char('_') + language, info.value(key));
}

/// Whether a feature's image name names a row of `images`, rather than a resource or a web address.
bool namesStoredImage(const QString &imageName)
{
    return !imageName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
        && !imageName.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        && !imageName.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

void logFailure(const sqlite::SqliteException &exception, int line)
{
    // The line is the caller's, so that the log points to the handler that caught the exception
    // and not to this helper.
    exception.warn("Exception Occured:", sourceFile, line);
}

} // namespace

DBOverlayProvider::DBOverlayProvider(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                                     QObject *parent)
    : AbstractOverlayProvider(settings, imageProvider, QString(), QString(), false, parent)
{
    // Name and identifier stay empty until openLocked() reads them from the file.
    update_overlayType(OverlayType_OmbrelinDatabase);
}

DBOverlayProvider::~DBOverlayProvider()
{
    // A pass queued before an unload and a delete would run on a freed source.
    m_stopRequested.storeRelease(1);
    {
        // The wait releases the pass mutex while it sleeps, which lets finishing passes lower the
        // counter.
        QMutexLocker locker(&m_passMutex);
        while (m_pendingPasses > 0)
            m_passesDone.wait(&m_passMutex);
    }
    // The base destructor can no longer reach this override, so the file has to be closed here.
    DBOverlayProvider::cleanup();
}

bool DBOverlayProvider::update_filepath(const QString &filepath)
{
    if (m_filepath == filepath)
        return false;
    m_filepath = filepath;
    // open() gets here with the database mutex held. A directly connected slot must therefore not
    // call open() or cleanup(), since a QMutex is not recursive.
    Q_EMIT filepathChanged(m_filepath);
    return true;
}

DBOverlayProvider::OpenOptions DBOverlayProvider::openOptionsFor(const GlobalSettings &settings)
{
    OpenOptions options;
    options.folders = settings.dataFolders();
    options.language = settings.preferedLanguage();
    // The side is cut to whole pixels: a size of 30 scaled by 1.25 gives 37.
    options.svgIconSide = int(settings.waypointSize() * settings.waypointScaleFactor());
    return options;
}

bool DBOverlayProvider::open(const QString &path, const OpenOptions &options)
{
    // Held until the end, so a pass sees either the old file or the completely opened new one.
    QMutexLocker locker(&m_databaseMutex);
    const QString fullPath = options.folders.toFullPath(DataFolders::OfflineOverlays, path, false);
    try {
        // A refusal and an exception both end in closeLocked(), so no half-opened database stays
        // behind.
        if (!openLocked(fullPath, options)) {
            closeLocked();
            return false;
        }
    } catch (const sqlite::SqliteException &exception) {
        logFailure(exception, __LINE__);
        closeLocked();
        return false;
    }
    // startLoading() passes the stored path itself, which needs no update; another path is first
    // brought into its stored form.
    if (m_filepath != path)
        update_filepath(options.folders.toStoredPath(DataFolders::OfflineOverlays, fullPath));
    set_loaded(true);
    return true;
}

bool DBOverlayProvider::openLocked(const QString &fullPath, const OpenOptions &options)
{
    closeLocked();
    m_database = std::make_unique<sqlite::SqliteDatabase>();
    m_database->openUntrusted(fullPath);
    for (const char *table : {"info", "overlays", "images"}) {
        if (!existsTable(QLatin1String(table))) {
            qWarning().noquote() << "Overlay database without the ordinary table" << table << ":" << fullPath;
            return false;
        }
    }

    QHash<QString, QString> info;
    if (!readInfo(info)) {
        qWarning().noquote() << "Overlay database whose info table has fewer than two columns:" << fullPath;
        return false;
    }
    // The corners are top left and bottom right. A file without bounds gets the whole world, so
    // the intersection test of a pass does not rule it out.
    m_boundingBox = QGeoRectangle(QGeoCoordinate(numberOf(info, QStringLiteral("bb_max_lat"), 90),
                                                 numberOf(info, QStringLiteral("bb_min_lon"), -180)),
                                  QGeoCoordinate(numberOf(info, QStringLiteral("bb_min_lat"), -90),
                                                 numberOf(info, QStringLiteral("bb_max_lon"), 180)));
    update_name(cutText(localized(info, QStringLiteral("name"), options.language), sqlite::maxNameLength));
    update_description(
        cutText(localized(info, QStringLiteral("description"), options.language), sqlite::maxTextLength));
    // The identifier becomes part of image addresses, hence the encoding: "a b" turns into
    // "a%20b". Cutting comes first, as a later cut could split an escape.
    update_providerId(QString::fromLatin1(
        QUrl::toPercentEncoding(cutText(info.value(QStringLiteral("id")), sqlite::maxNameLength))));
    update_version(cutText(info.value(QStringLiteral("version")), sqlite::maxNameLength));
    const auto time = info.constFind(QStringLiteral("time"));
    // The file counts seconds, the property milliseconds: 1700000000 becomes 1700000000000.
    // Without an entry the time of opening is used.
    update_time(time == info.cend() ? QDateTime::currentMSecsSinceEpoch() : time.value().toLongLong() * 1000);

    // A new decoder for each opened file, so that its budget starts afresh.
    m_iconDecoder = OverlayIconDecoder(options.svgIconSide);
    m_withImages = options.withImages;
    // Made last, after all checks, because passes take a non-null m_statement as the sign that the
    // file is ready.
    m_statement = std::make_unique<sqlite::SqliteStatement>(
        *m_database, passQuery.arg(QString::number(maxFeaturesPerPass), QString::number(sqlite::maxNameLength),
                                   QString::number(sqlite::maxTextLength)));
    return true;
}

bool DBOverlayProvider::existsTable(const QString &name)
{
    // Takes no lock itself; openLocked() calls it with the database mutex held.
    if (!m_database || !m_database->isOpen())
        return false;
    // A view, or a virtual table whose module would run code of its own, is
    // no table of the format; SQLite lists both in sqlite_master as well.
    sqlite::SqliteStatement select(
        *m_database, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    select.bindText(1, name);
    // simplified() turns each run of white space into one blank, so line breaks between the two
    // words do not hide a virtual table.
    if (!select.fetchRow()
        || select.columnText(0).simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return false;
    // Nor is a table with generated (or hidden) columns: a generated column
    // computes its value on every read, with whatever cost the file chose.
    sqlite::SqliteStatement computed(
        *m_database, QStringLiteral("SELECT COUNT(*) FROM pragma_table_xinfo(?) WHERE hidden != 0"));
    computed.bindText(1, name);
    return computed.fetchRow() && computed.columnInt(0) == 0;
}

bool DBOverlayProvider::readInfo(QHash<QString, QString> &info)
{
    sqlite::SqliteStatement select(*m_database, QStringLiteral("SELECT * FROM info"));
    // Columns are read by position, whatever their names, so the second one must exist before the
    // loop.
    if (select.columnCount() < 2)
        return false;
    // When a key occurs twice, the later row replaces the earlier one.
    while (select.fetchRow())
        info.insert(unquoteQuotes(select.columnText(0)), unquoteQuotes(select.columnText(1)));
    return true;
}

void DBOverlayProvider::readIcon(const QString &storedName)
{
    if (!m_withImages || m_iconsRead.contains(storedName))
        return;
    // Noted before the attempt, so a missing or undecodable icon is tried once per opened file and
    // not again for each feature that shows it.
    m_iconsRead.insert(storedName);
    // The writer indexes image_name, so this is one look-up per icon.
    bool found = false;
    QString format;
    QByteArray data;
    try {
        if (!m_iconStatement)
            m_iconStatement = std::make_unique<sqlite::SqliteStatement>(
                *m_database, QStringLiteral("SELECT image_format, image_data FROM images WHERE image_name = ?"));
        // SQLite refuses to bind values to a statement that is still in the middle of a run.
        m_iconStatement->reset();
        m_iconStatement->bindText(1, storedName);
        while (m_iconStatement->fetchRow()) {
            found = true;
            format = unquoteQuotes(m_iconStatement->columnText(0));
            data = m_iconStatement->columnBlob(1);
        }
        m_iconStatement->reset();
    } catch (const sqlite::SqliteException &exception) {
        // The feature comes without its icon.
        logFailure(exception, __LINE__);
        // Caught here so that the pass goes on with its remaining features; the next icon prepares
        // a new statement.
        m_iconStatement.reset();
        return;
    }
    if (!found)
        return;
    const QString name = unquoteQuotes(storedName);
    const QImage image = m_iconDecoder.decode(name, format, data);
    if (!image.isNull())
        insertImage(QStringLiteral("img_") + providerId() + name, image);
}

void DBOverlayProvider::closeLocked()
{
    // Statements go before the database, since SQLite does not fully close a connection that still
    // has some. Forgetting the icon names lets a reopened file supply its icons again.
    m_iconStatement.reset();
    m_statement.reset();
    m_database.reset();
    m_iconsRead.clear();
}

void DBOverlayProvider::loadNewObjects(const QGeoRectangle &view, int zoom)
{
    QThread *targetThread = thread();
    {
        QMutexLocker locker(&m_passMutex);
        // Counted before the pass is queued, so the destructor also waits for one that has not
        // started.
        ++m_pendingPasses;
    }
    QThreadPool::globalInstance()->start([this, view, zoom, targetThread] {
        loadNewObjectsInternal(view, zoom, targetThread);
        QMutexLocker locker(&m_passMutex);
        // Woken under the mutex: the destructor cannot leave its wait, and free the condition,
        // before this pass lets go of the lock.
        if (--m_pendingPasses == 0)
            m_passesDone.wakeAll();
    });
}

void DBOverlayProvider::startLoading()
{
    // Without this, passes would return at once after an earlier cleanup().
    m_stopRequested.storeRelease(0);
    open(m_filepath);
}

void DBOverlayProvider::stopLoading()
{
    // Blocks until a running pass has given way. The file path is kept, so startLoading() can open
    // the file again.
    cleanup();
    set_loaded(false);
}

void DBOverlayProvider::setOptions(const QHash<QString, QString> &options)
{
    // Only stores the path; opening is left to startLoading(). Other keys are ignored.
    const auto it = options.constFind(QStringLiteral("filepath"));
    if (it != options.cend())
        update_filepath(it.value());
}

QHash<QString, QString> DBOverlayProvider::getOptions()
{
    return {{QStringLiteral("filepath"), m_filepath}};
}

void DBOverlayProvider::cleanup()
{
    // Set before the wait, so that a long pass gives way after its current row.
    m_stopRequested.storeRelease(1);
    {
        QMutexLocker locker(&m_databaseMutex);
        closeLocked();
    }
    // Comes after closing: passes now find no statement, so none can publish a feature once the
    // base has dropped them all.
    AbstractOverlayProvider::cleanup();
}

QString DBOverlayProvider::iconAddress(const QString &imageName) const
{
    if (namesStoredImage(imageName))
        return QStringLiteral("image://buffered/img_") + providerId() + imageName;
    // The five characters of "file:" are replaced: "file:/icons/a.png" becomes "qrc:/icons/a.png".
    // Web addresses pass unchanged.
    if (imageName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QStringLiteral("qrc:") + imageName.mid(5);
    return imageName;
}

void DBOverlayProvider::loadNewObjectsInternal(const QGeoRectangle &view, int zoom, QThread *targetThread)
{
    QMutexLocker locker(&m_databaseMutex);
    // Tested under the lock, because the file may have been closed while this pass was queued or
    // waiting.
    if (!m_statement || m_stopRequested.loadAcquire() || !m_boundingBox.intersects(view))
        return;
    sqlite::SqliteStatement &select = *m_statement;
    try {
        select.reset();
        select.bindInt(1, zoom);
        // A view from 50 north, 10 east to 48 north, 12 east binds 50, 10, 48 and 12. A feature
        // reaching from 49 to 51 north is left out, as it must fit wholly.
        select.bindDouble(2, view.topLeft().latitude());
        select.bindDouble(3, view.topLeft().longitude());
        select.bindDouble(4, view.bottomRight().latitude());
        select.bindDouble(5, view.bottomRight().longitude());
        while (select.fetchRow()) {
            if (m_stopRequested.loadAcquire())
                break;
            const qint64 id = select.columnInt64(0);
            // Spares building a feature that publishObject() would only delete again.
            if (isObjectLoaded(id))
                continue;
            const auto text = [&select](int column) { return unquoteQuotes(select.columnText(column)); };
            auto *object = new MapOverlayObject(
                id, select.columnDouble(1), select.columnDouble(2), select.columnDouble(3),
                select.columnDouble(4), MapOverlayObject::MapOverlayShapeType(select.columnInt(5)),
                MapOverlayShapeGeometry(text(6)), text(7), text(8), text(9), QString(), text(11),
                text(12), select.columnInt(13), select.columnInt(14));
            const QString imageName = text(10);
            object->update_iconName(iconAddress(imageName));
            // The look-up needs the escaped name as stored, not imageName. It precedes publishing,
            // so the icon is there when QML asks for it.
            if (namesStoredImage(imageName))
                readIcon(select.columnText(10));
            // Moved before anyone sees it: from now on it belongs to the GUI thread.
            object->moveToThread(targetThread);
            publishObject(object);
        }
        // Also reached after a stop; ends the read, which an unfinished statement would keep open.
        select.reset();
    } catch (const sqlite::SqliteException &exception) {
        logFailure(exception, __LINE__);
        select.reset();
    }
}
