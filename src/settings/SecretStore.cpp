/*
 * Reads and writes single secrets in an INI file, opening a new QSettings for each call. Both
 * directions first let SettingsFileCheck drop values that QSettings could not decode within their
 * bytes. Writing also makes the file owner-only beforehand, and no secret is written if that
 * fails.
 */
#include "SecretStore.h"

#include "SettingsFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SecretStore::SecretStore(const QString &filePath)
    : m_filePath(filePath)
{
}

QString SecretStore::defaultFilePath()
{
    return QFileInfo(QSettings().fileName()).absoluteDir().filePath(QStringLiteral("secrets.ini"));
}

QString SecretStore::value(const QString &key) const
{
    if (!QFileInfo::exists(m_filePath))
        return QString();
    // Must run before the QSettings below is constructed, as that decodes the file's values.
    SettingsFileCheck::dropUnreadableValues(m_filePath);
    return QSettings(m_filePath, QSettings::IniFormat).value(key).toString();
}

bool SecretStore::setValue(const QString &key, const QString &secret)
{
    // Removing a key from a file that does not exist succeeds without creating one.
    if (secret.isEmpty() && !QFileInfo::exists(m_filePath))
        return true;
    if (!makeOwnerOnly())
        return false;
    SettingsFileCheck::dropUnreadableValues(m_filePath);
    QSettings store(m_filePath, QSettings::IniFormat);
    if (secret.isEmpty())
        store.remove(key);
    else
        store.setValue(key, secret);
    // Forces the write now, so that status() reports its failure; the destructor would write too
    // late for that.
    store.sync();
    if (store.status() != QSettings::NoError) {
        qWarning().noquote() << "Error writing the secrets file:" << m_filePath;
        return false;
    }
    return true;
}

bool SecretStore::makeOwnerOnly() const
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "Cannot create the folder of the secrets file:" << folder;
        return false;
    }
    const QByteArray path = QFile::encodeName(m_filePath);
    // Created owner-only in one step: no moment in which others could open it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    // The mode given to open() counts only for a new file, so fchmod() tightens an existing one.
    // O_NOFOLLOW makes open() fail on a symbolic link, and without O_TRUNC the stored secrets
    // survive.
    if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        qWarning().noquote() << "Cannot make the secrets file owner-only:" << m_filePath;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}
