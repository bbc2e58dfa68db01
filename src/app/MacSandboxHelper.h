#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class DatabaseManager;

/**
 * Keeps bookmarks of files and folders the user chose, so that a sandboxed
 * process can reach them again after a restart.
 *
 * The bookmark bytes live in the database under the path exactly as given;
 * the URLs resolved from them are cached for the lifetime of the helper.
 * Failures are logged and reported only by openFileOrPath() returning false.
 * The cache belongs to the thread that uses the helper. The program itself
 * creates no helper: it serves a sandboxed build.
 */
class MacSandboxHelper : public QObject
{
    Q_OBJECT

public:
    /// Stores bookmarks through @p databaseManager, which it does not own.
    explicit MacSandboxHelper(DatabaseManager *databaseManager, QObject *parent = nullptr);

    /// Makes a bookmark of @p path, stores it (replacing an older one) and
    /// caches its URL. A path that cannot be bookmarked is only logged.
    void addFileOrPath(const QString &path);
    /**
     * Finds the URL of @p path in the cache, else resolves the stored bookmark
     * and caches it, then starts access to it. False when nothing is stored
     * for the path or the bookmark does not resolve.
     */
    bool openFileOrPath(const QString &path);
    /// Ends the access to the cached URL of @p path; the URL stays cached.
    void closeFileOrPath(const QString &path);

private:
    QPointer<DatabaseManager> m_databaseManager;
    QHash<QString, QUrl> m_urls;
};
