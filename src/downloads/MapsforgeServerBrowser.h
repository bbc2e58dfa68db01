#pragma once

#include <CancelableProcess.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

class HttpFileDownloader;
class QIODevice;

/**
 * The folders of the public Mapsforge download server, browsed one at a time:
 * every map the Mapsforge project offers, by continent, country and region,
 * for the users who want more than the catalogue of our own server.
 *
 * A folder is read from the server's index page (the HTML listing that web
 * servers make of a folder) and shown as its sub-folders and its map files;
 * the interface queues a chosen map through the download manager. The index
 * is outside input: it is read with a size limit, only relative links below
 * the folder are taken, and names are handed on as plain text.
 *
 * Instances come from the application core; QML holds them in a property and
 * destroys them with the page. GUI thread only.
 */
class MapsforgeServerBrowser : public QObject, public CancelableProcess
{
    Q_OBJECT
    /// The folder shown, relative to the server's maps folder: "" at the top, else "europe/germany/".
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    /// The entries of the folder, sub-folders first: maps of {"name", "isFolder"}, names decoded.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    /// Whether a folder is being read.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    /// One link of an index page.
    struct Entry
    {
        QString name;
        bool isFolder = false;
    };

    /// The most bytes an index page may have.
    static constexpr qint64 MaxIndexBytes = 4 * 1024 * 1024;

    /**
     * A browser of the maps folder at @p root, by default the one of the
     * Mapsforge server (DefaultMapServers key "mapsforge-download", or the
     * environment variable OMBRELIN_MAPSFORGE_SERVER, which tests point at a
     * loopback server).
     */
    explicit MapsforgeServerBrowser(const QUrl &root = defaultRoot(), QObject *parent = nullptr);

    static QUrl defaultRoot();

    /**
     * The sub-folders and map files that the index page @p html links to:
     * relative links to a direct sub-folder ("name/") or to a file ending in
     * ".map", decoded; no parent, no query, no other site. Each once, folders
     * first, then by name.
     */
    static QList<Entry> parseIndex(const QByteArray &html);

    QString folder() const { return m_folder; }
    QVariantList entries() const { return m_entries; }
    bool busy() const { return m_busy; }

    /// Reads the top folder.
    Q_INVOKABLE void openTop();
    /// Reads the sub-folder @p name of the folder shown.
    Q_INVOKABLE void openFolder(const QString &name);
    /// Reads the folder above the one shown; nothing at the top.
    Q_INVOKABLE void openParent();
    /// The address of the map file @p name in the folder shown.
    Q_INVOKABLE QString mapAddress(const QString &name) const;

    void cancelRequest() override;

Q_SIGNALS:
    void folderChanged(const QString &folder);
    void entriesChanged(const QVariantList &entries);
    void busyChanged(bool busy);
    /// A message for the user under @p title.
    void showMessage(const QString &message, const QString &title);

private Q_SLOTS:
    void indexFinished(QIODevice *device, const QString &message);
    void indexCanceled(QIODevice *device);

private:
    void read(const QString &folder);
    void update_busy(bool busy);

    QUrl m_root;
    HttpFileDownloader *m_downloader;
    QString m_folder;
    /// The folder being read, shown once its index has arrived.
    QString m_pendingFolder;
    QVariantList m_entries;
    bool m_busy = false;
};
