#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

/**
 * The overlay databases that the build writes with the sqlite3 program from
 * the SQL in data/, each copied into a private folder before a test uses it,
 * so that no test can spoil another's file.
 */
namespace OverlayFixtures {

/// The full path of a fresh copy of the fixture @p name in @p folder.
inline QString copy(const QTemporaryDir &folder, const QString &name,
                    const QString &targetName = QString())
{
    const QString target = folder.filePath(targetName.isEmpty() ? name + QStringLiteral(".overlaydb") : targetName);
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(OVERLAY_FIXTURE_DIR "/") + name + QStringLiteral(".overlaydb"), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

/// The SHA-256 of the file at @p path; empty when it cannot be read.
inline QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace OverlayFixtures
