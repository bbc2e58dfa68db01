#pragma once

#include "AbstractOverlayProvider.h"
#include "OverlayIconDecoder.h"

#include <DataFolders.h>

#include <QAtomicInt>
#include <QGeoRectangle>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <memory>

namespace sqlite {
class SqliteDatabase;
class SqliteStatement;
} // namespace sqlite

class QThread;

/**
 * The overlay source of one overlay database, an SQLite file that users
 * download or receive: its record (table `info`), its icons (`images`) and
 * its features (`overlays`), loaded for the map view on the global thread
 * pool.
 *
 * The file comes from outside. It is opened read-only and never created, in
 * the SQLite layer's untrusted form, so that nothing in it runs and nothing
 * changes it, and no statement runs longer than the SQLite layer's time
 * limit; the three tables must be ordinary tables without generated
 * columns, texts are cut (sqlite::cutText()), and icons are decoded within
 * the bounds of an OverlayIconDecoder. Opening reads the record alone: an
 * icon is read and decoded by the loading pass that first publishes a
 * feature showing it, on the thread pool, so that a file of a hundred
 * thousand icons neither holds up the window nor fills the memory with
 * icons nobody looks at.
 *
 * Every text of the file is stored escaped (sqlite::quoteQuotes()) and read
 * unescaped. A database mutex serialises the file and its statement; the
 * base's objects mutex is only ever taken after it.
 */
class DBOverlayProvider : public AbstractOverlayProvider
{
    Q_OBJECT
    /// The file, as the settings store it: the file name alone inside the overlays folder.
    Q_PROPERTY(QString filepath READ filepath NOTIFY filepathChanged)

public:
    /// The most features one loading pass reads.
    static constexpr int maxFeaturesPerPass = 1000;

    /// A closed source of type OverlayType_OmbrelinDatabase; see AbstractOverlayProvider.
    DBOverlayProvider(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                      QObject *parent = nullptr);
    /// Waits until none of its loading passes is queued or running, then cleans up.
    ~DBOverlayProvider() override;

    QString filepath() const { return m_filepath; }

    /**
     * What open() needs of the settings, copied on the GUI thread, so that
     * an import can open a file on a pool thread.
     */
    struct OpenOptions
    {
        DataFolders folders;
        /// preferedLanguage: names and descriptions in it win.
        QString language;
        /// The side of the square SVG icons are rendered into.
        int svgIconSide = 60;
        /// Whether the loading passes put icons into the image provider. An import
        /// leaves them out: the listed source of the same identifier owns those keys.
        bool withImages = true;
    };
    /// The options of the current @p settings; GUI thread.
    static OpenOptions openOptionsFor(const GlobalSettings &settings);

    /**
     * Opens the file at @p path (stored form or full path) and reads its
     * record into the properties; `loaded` becomes true. Its icons come later,
     * with the features that show them. False, with the source closed, when
     * SQLite cannot open the file (also when it is no regular file), a table
     * is missing or is no ordinary table, a statement took too long, or
     * `info` has fewer than two columns. Any thread.
     */
    bool open(const QString &path, const OpenOptions &options);
    /// open() with the current settings; GUI thread.
    bool open(const QString &path) { return open(path, openOptionsFor(*m_settings)); }
    /// Whether the open file has an ordinary table named @p name (no view, no
    /// virtual table) without generated or hidden columns.
    bool existsTable(const QString &name);

    /// Queues one loading pass for @p view at @p zoom on the global thread pool.
    Q_INVOKABLE void loadNewObjects(const QGeoRectangle &view, int zoom) override;
    /// Clears the stop request and opens `filepath`.
    Q_INVOKABLE void startLoading() override;
    /// Cleans up and sets `loaded` to false.
    Q_INVOKABLE void stopLoading() override;
    /// Takes "filepath".
    void setOptions(const QHash<QString, QString> &options) override;
    /// "filepath" and its value.
    QHash<QString, QString> getOptions() override;
    /// Stops passes after their current row, closes the file, drops features and icons.
    void cleanup() override;

    /**
     * One loading pass: the features lying wholly inside @p view whose zoom
     * range holds @p zoom and that are not loaded yet, at most
     * maxFeaturesPerPass, are built, moved to @p targetThread and published,
     * each after the icon of the file it shows, when that was not read yet.
     */
    void loadNewObjectsInternal(const QGeoRectangle &view, int zoom, QThread *targetThread);

Q_SIGNALS:
    void filepathChanged(const QString &filepath);

private:
    bool update_filepath(const QString &filepath);
    /// open() under the database mutex; throws on SQLite failures.
    bool openLocked(const QString &fullPath, const OpenOptions &options);
    /// Reads `info` into a table of unescaped keys and values; false for fewer than two columns.
    bool readInfo(QHash<QString, QString> &info);
    /**
     * Reads and decodes the icon the file stores under @p storedName (its
     * escaped form) into the image provider, unless it was read before;
     * the last of several rows of that name wins.
     */
    void readIcon(const QString &storedName);
    /// Closes the file; the caller holds the database mutex.
    void closeLocked();
    /// The image address of a feature for the stored image name @p imageName.
    QString iconAddress(const QString &imageName) const;

    QString m_filepath;
    QGeoRectangle m_boundingBox;
    QMutex m_databaseMutex;
    std::unique_ptr<sqlite::SqliteDatabase> m_database;
    std::unique_ptr<sqlite::SqliteStatement> m_statement;
    /// Reads one icon; made on the first icon a pass needs.
    std::unique_ptr<sqlite::SqliteStatement> m_iconStatement;
    /// The icons' bounds and budget since the file was opened.
    OverlayIconDecoder m_iconDecoder;
    /// The stored names of the icons read (or tried) since the file was opened.
    QSet<QString> m_iconsRead;
    bool m_withImages = true;
    QAtomicInt m_stopRequested;

    /// Passes queued or running, so that the destructor can wait for them.
    QMutex m_passMutex;
    QWaitCondition m_passesDone;
    int m_pendingPasses = 0;
};
