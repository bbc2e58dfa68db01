#include "ImportFiles.h"

#include <GlobalUtils.h>
#include <PendingFiles.h>
#include <WholeFile.h>
#include <ZipExtractor.h>

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtDebug>

#include <algorithm>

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

namespace {

// Attempts at a new folder name when others keep taking the chosen one.
constexpr int MaxNameAttempts = 100;
// The start of the name of a folder an archive is unpacked into before its files take their places.
const QLatin1String stagingPrefix(".import-");
// The random part of that name, in hexadecimal digits.
constexpr int StagingRandomLength = 16;

/// Whether @p fileName is a name that makeStagingFolder() gives: a folder of another name is none of ours.
bool isStagingName(const QString &fileName)
{
    static const QRegularExpression name(QStringLiteral("^%1[0-9a-f]{%2}$")
                                             .arg(QRegularExpression::escape(stagingPrefix))
                                             .arg(StagingRandomLength));
    return name.match(fileName).hasMatch();
}

} // namespace

QString makeStagingFolder(const QString &parent)
{
    if (!QDir().mkpath(parent))
        return QString();
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString folder =
            parent + QLatin1Char('/') + stagingPrefix + GlobalUtils::getRandomString().left(StagingRandomLength);
        // mkdir fails on an existing name, so the folder is ours alone.
        if (QDir().mkdir(folder))
            return folder;
    }
    return QString();
}

void removeStagingLeftovers(const QString &parent)
{
    const QDir folder(parent);
    for (const QFileInfo &staging : folder.entryInfoList({stagingPrefix + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (isStagingName(staging.fileName()) && !QDir(staging.absoluteFilePath()).removeRecursively())
            qWarning().noquote() << "Error deleting " + staging.absoluteFilePath();
    }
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
    return WholeFile::copyToFreeName(source, folder, info.baseName(), info.suffix(), nullptr,
                                     WholeFile::Arrival::AwaitingRow);
}

Unpacked unpackFirst(const QString &zip, const QString &folder, const QStringList &suffixes)
{
    Unpacked result;
    if (lacksSpaceForExtracting(QFileInfo(zip))) {
        result.error = QCoreApplication::translate("GlobalMapHandler", "Not enought free disk space for extracing '%1'")
                           .arg(zip);
        return result;
    }
    // Unpacked apart, the file keeps the name it has in the archive, which
    // tells the library whether it holds that file already.
    const QString staging = makeStagingFolder(folder);
    const QStringList extracted = staging.isEmpty()
        ? QStringList()
        : ZipExtractor::extract(zip, staging, QSet<QString>(suffixes.cbegin(), suffixes.cend()), false, true, 1,
                                false);
    PendingFiles::removePlaced(zip);
    if (!extracted.isEmpty()) {
        const QFileInfo unpacked(extracted.first());
        result.wantedName = unpacked.fileName();
        result.file =
            PendingFiles::placeAtFreeName(unpacked.filePath(), folder, unpacked.completeBaseName(), unpacked.suffix());
    }
    if (!staging.isEmpty())
        QDir(staging).removeRecursively();
    if (result.file.isEmpty()) {
        result.wantedName.clear();
        result.error = QCoreApplication::translate("GlobalMapHandler", "Error extracting zip file '%1'.").arg(zip);
    }
    return result;
}

} // namespace ImportFiles
