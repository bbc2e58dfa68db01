#include "MacSandboxHelper.h"

#include "SecurityScopedBookmark.h"

#include <DatabaseManager.h>

#include <QDebug>
#include <QFileInfo>

MacSandboxHelper::MacSandboxHelper(DatabaseManager *databaseManager, QObject *parent)
    : QObject(parent)
    , m_databaseManager(databaseManager)
{
}

void MacSandboxHelper::addFileOrPath(const QString &path)
{
    // A relative path names a file below the current folder, as for any file URL.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const QByteArray bookmark =
        SecurityScopedBookmark::create(url, SecurityScopedBookmark::CreationWithSecurityScope);
    if (bookmark.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Error adding sandboxed file ") + path;
        return;
    }
    // Refused, the access holds for this run; the next one asks for the file again.
    if (m_databaseManager && !m_databaseManager->addSandboxDataForKey(path, bookmark))
        qWarning().noquote() << QStringLiteral("Error storing the bookmark of sandboxed file ") + path;
    m_urls.insert(path, url);
}

bool MacSandboxHelper::openFileOrPath(const QString &path)
{
    auto cached = m_urls.constFind(path);
    if (cached == m_urls.constEnd()) {
        const QByteArray bookmark = m_databaseManager ? m_databaseManager->getSandboxDataForKey(path) : QByteArray();
        if (bookmark.isEmpty())
            return false;
        const QUrl url = SecurityScopedBookmark::resolve(
            bookmark, SecurityScopedBookmark::ResolutionWithoutUI | SecurityScopedBookmark::ResolutionWithSecurityScope);
        if (!url.isValid()) {
            qWarning().noquote() << QStringLiteral("Error resolving sandbox data for ") + path;
            return false;
        }
        cached = m_urls.insert(path, url);
    }
    // Access is granted whatever the start answers, as on the platform.
    SecurityScopedBookmark::startAccessing(cached.value());
    return true;
}

void MacSandboxHelper::closeFileOrPath(const QString &path)
{
    const auto cached = m_urls.constFind(path);
    if (cached != m_urls.constEnd())
        SecurityScopedBookmark::stopAccessing(cached.value());
}
