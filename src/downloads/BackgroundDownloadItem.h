#pragma once

#include <QObject>
#include <QString>

/**
 * One queued download of the persistent download queue: one row of the table
 * DOWNLOAD_QUEUE.
 *
 * Every property is read-only for QML and changes only through private
 * update_ setters, which assign and emit only when the value differs; the
 * database gives a new record its row id. A `dbRowId` below 1 means not
 * stored yet.
 *
 * States and types are stored as their integer values, and what the table
 * holds is taken back without a check, so an item may carry a value outside
 * the enumerations.
 */
class BackgroundDownloadItem : public QObject
{
    Q_OBJECT
    /// Row id in DOWNLOAD_QUEUE; below 1 while the item is not stored.
    Q_PROPERTY(qlonglong dbRowId READ dbRowId NOTIFY dbRowIdChanged)
    /// Address of the file.
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    /// Full path of the file written on disk.
    Q_PROPERTY(QString targetFilename READ targetFilename NOTIFY targetFilenameChanged)
    /// Size of the whole file in bytes; -1 while unknown.
    Q_PROPERTY(qlonglong fileSize READ fileSize NOTIFY fileSizeChanged)
    /// Bytes on disk, as of the start of a resumed download or the end of one.
    Q_PROPERTY(qlonglong bytesDownloaded READ bytesDownloaded NOTIFY bytesDownloadedChanged)
    Q_PROPERTY(BackgroundDownloadItem::ItemState itemState READ itemState NOTIFY itemStateChanged)
    Q_PROPERTY(BackgroundDownloadItem::DownloadType downloadType READ downloadType
                   NOTIFY downloadTypeChanged)
    /// Fraction of the file on disk during a download, 0 to 1; not stored.
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    /**
     * Why the last download failed, for the user; empty while none failed.
     * Stored in DOWNLOAD_QUEUE.dl_failure_reason, so that a failed item
     * still says why after a restart.
     */
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY failureReasonChanged)

public:
    /// Where an item stands in the queue (DOWNLOAD_QUEUE.dl_state).
    enum ItemState : int {
        State_Idle = 0,
        State_WaitingForDownload = 1,
        State_Downloading = 2,
        State_Downloaded = 3,
        State_Failed = 4,
        State_Canceled = 5,
        State_Pausing = 6,
        State_Paused = 7,
    };
    Q_ENUM(ItemState)

    /// What the file is and how it is imported (DOWNLOAD_QUEUE.dl_type).
    enum DownloadType : int {
        Type_Map = 0,           ///< a map of the map catalogue
        Type_Overlay = 1,       ///< an overlay of the overlay catalogue
        Type_MapCustom = 2,     ///< a map from a URL the user gave
        Type_OverlayCustom = 3, ///< an overlay from a URL the user gave
        Type_StyleExternal = 4, ///< a render style from a link handed to the program
    };
    Q_ENUM(DownloadType)

    /// A record of the given values, also QML's default constructor; emits nothing.
    explicit BackgroundDownloadItem(const QString &url = QString(),
                                    const QString &targetFilename = QString(),
                                    qlonglong fileSize = -1, qlonglong bytesDownloaded = 0,
                                    ItemState itemState = State_Idle,
                                    DownloadType downloadType = Type_Map, qlonglong dbRowId = -1,
                                    QObject *parent = nullptr);

    qlonglong dbRowId() const { return m_dbRowId; }
    QString url() const { return m_url; }
    QString targetFilename() const { return m_targetFilename; }
    qlonglong fileSize() const { return m_fileSize; }
    qlonglong bytesDownloaded() const { return m_bytesDownloaded; }
    ItemState itemState() const { return m_itemState; }
    DownloadType downloadType() const { return m_downloadType; }
    float progress() const { return m_progress; }
    QString failureReason() const { return m_failureReason; }
    /**
     * What the server called the file whose bytes lie in the target (the
     * validator of HttpFileDownloader: an ETag or a Last-Modified date),
     * stored in DOWNLOAD_QUEUE.dl_validator; empty while unknown. A partial
     * file is continued only while the server still names its file so. Not
     * a property: QML has no use for it.
     */
    QString validator() const { return m_validator; }
    /**
     * Whether fileSize came from the server's answers (the queue learnt it)
     * rather than from whoever queued the item (a catalogue), stored in
     * DOWNLOAD_QUEUE.dl_size_from_server. A size the server gave describes
     * the file of the validator only, and gives way when the server's file
     * is replaced; a catalogue's size always counts. Not a property: QML has
     * no use for it.
     */
    bool sizeFromServer() const { return m_sizeFromServer; }
    /**
     * The file of the library that the item's last download became once its
     * import stored it: its own file, or the map or overlay its archive
     * held; empty until then (and for a style archive, whose folder no later
     * download takes). A download again arrives under a free name beside it,
     * never over it, and its import renews this file, the catalogue entry's
     * own, once the rows are stored; any other listed file stays. Stored in
     * DOWNLOAD_QUEUE.dl_library_file, so that a download again cut off by
     * the end of the program still renews it after the next start rather
     * than arriving as a second copy. Not a property: QML has no use for it.
     */
    QString libraryFile() const { return m_libraryFile; }
    /**
     * The name of the catalogue entry the user chose the download by
     * ("Austria"), by which messages about its file name it; empty for a
     * file the user gave by its address, which its file name names. Stored
     * in DOWNLOAD_QUEUE.dl_name. Not a property: the lists show their own
     * names.
     */
    QString chosenName() const { return m_chosenName; }
    /// Gives the download the name of the catalogue entry chosen; whether it changed (there is no signal).
    bool set_chosenName(const QString &chosenName);
    /**
     * The hidden file beside the target that the file is downloaded into,
     * ".NAME.part" for the target NAME, and continued from after a pause or
     * a restart; the file takes the target's name only once it is whole, so
     * that no partial file ever lies under a name that looks finished. Empty
     * for an empty target.
     */
    QString partialFilename() const { return partialFilenameFor(m_targetFilename); }
    /// The partial file of a download into @p target; see partialFilename().
    static QString partialFilenameFor(const QString &target);

    /// The translated text of the item's own state.
    Q_INVOKABLE QString getStateAsString() const;
    /// The translated text of @p state; "Idle" for a value outside ItemState.
    Q_INVOKABLE QString getStringForState(int state) const;
    /// The translated text of the item's type; empty for a value outside DownloadType.
    Q_INVOKABLE QString getTypeAsString() const;
    /// Whether the file came from a URL the user gave (a custom map or
    /// overlay), so that the item leaves the queue once it is imported.
    Q_INVOKABLE bool isCustomItem() const;

Q_SIGNALS:
    void dbRowIdChanged(qlonglong dbRowId);
    void urlChanged(const QString &url);
    void targetFilenameChanged(const QString &targetFilename);
    void fileSizeChanged(qlonglong fileSize);
    void bytesDownloadedChanged(qlonglong bytesDownloaded);
    void itemStateChanged(BackgroundDownloadItem::ItemState itemState);
    void downloadTypeChanged(BackgroundDownloadItem::DownloadType downloadType);
    void progressChanged(float progress);
    void failureReasonChanged(const QString &failureReason);

private:
    // The database gives a newly inserted item its row id; the queue and the
    // download manager move items through their states.
    friend class DatabaseManager;
    friend class AbstractBackgroundDownloader;
    friend class QtBackgroundDownloader;
    friend class QmlFileDownloaderHelper;

    bool update_dbRowId(qlonglong dbRowId);
    bool update_targetFilename(const QString &targetFilename);
    bool update_fileSize(qlonglong fileSize);
    bool update_bytesDownloaded(qlonglong bytesDownloaded);
    bool update_itemState(BackgroundDownloadItem::ItemState itemState);
    bool update_progress(float progress);
    bool update_failureReason(const QString &failureReason);
    /// Assigns the validator; whether it changed (there is no signal).
    bool update_validator(const QString &validator);
    /// Assigns where the size came from; whether it changed (there is no signal).
    bool update_sizeFromServer(bool sizeFromServer);
    /// Assigns the file of the library the download became; whether it changed (there is no signal).
    bool update_libraryFile(const QString &libraryFile);

    qlonglong m_dbRowId;
    QString m_url;
    QString m_targetFilename;
    qlonglong m_fileSize;
    qlonglong m_bytesDownloaded;
    ItemState m_itemState;
    DownloadType m_downloadType;
    float m_progress = 0.0f;
    QString m_failureReason;
    QString m_validator;
    bool m_sizeFromServer = false;
    QString m_libraryFile;
    QString m_chosenName;
};
