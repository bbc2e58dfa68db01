#include "ImportFiles.h"

#include <WholeFile.h>
#include <ZipExtractor.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ImportFiles {

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonicalFirst = first.canonicalFilePath();
    const QString canonicalSecond = second.canonicalFilePath();
    if (!canonicalFirst.isEmpty() && !canonicalSecond.isEmpty())
        return canonicalFirst == canonicalSecond;
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

bool isOneOf(const QString &file, const QStringList &files)
{
    return std::any_of(files.cbegin(), files.cend(), [&file](const QString &other) { return sameFile(file, other); });
}

bool replaceFile(const QString &arrived, const QString &held)
{
    // QFile::rename() never replaces; rename(2) does, atomically.
    if (std::rename(QFile::encodeName(arrived).constData(), QFile::encodeName(held).constData()) == 0)
        return true;
    qWarning().noquote() << "Error replacing" << held << "with" << arrived + ":" << std::strerror(errno);
    return false;
}

bool lacksSpaceForExtracting(const QFileInfo &zip)
{
    const QStorageInfo storage(zip.absolutePath());
    const qint64 available = storage.bytesAvailable();
    return storage.isValid() && storage.isReady() && available > 0 && available < 2 * zip.size();
}

QString copyIntoFolder(const QString &source, const QString &folder)
{
    const QFileInfo info(source);
    return WholeFile::copyToFreeName(source, folder, info.baseName(), info.suffix());
}

Unpacked unpackFirst(const QString &zip, const QString &folder, const QStringList &suffixes, bool removeArchive)
{
    Unpacked result;
    if (lacksSpaceForExtracting(QFileInfo(zip))) {
        result.error = QCoreApplication::translate("GlobalMapHandler", "Not enought free disk space for extracing '%1'")
                           .arg(zip);
        return result;
    }
    // Unpacked apart, the file keeps the name it has in the archive, which
    // tells the library whether it holds that file already.
    QDir().mkpath(folder);
    QTemporaryDir staging(folder + QStringLiteral("/.unpack-XXXXXX"));
    const QStringList extracted = staging.isValid()
        ? ZipExtractor::extract(zip, staging.path(), QSet<QString>(suffixes.cbegin(), suffixes.cend()), false, true,
                                1, false)
        : QStringList();
    if (removeArchive && !QFile::remove(zip))
        qWarning().noquote() << "Error deleting zip file: " + zip;
    if (!extracted.isEmpty()) {
        const QFileInfo unpacked(extracted.first());
        result.wantedName = unpacked.fileName();
        result.file = GlobalUtils::moveToNextValidFilename(unpacked.filePath(), folder, unpacked.completeBaseName(),
                                                           unpacked.suffix());
    }
    if (result.file.isEmpty()) {
        result.wantedName.clear();
        result.error = QCoreApplication::translate("GlobalMapHandler", "Error extracting zip file '%1'.").arg(zip);
    }
    return result;
}

} // namespace ImportFiles
