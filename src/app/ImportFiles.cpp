#include "ImportFiles.h"

#include <GlobalUtils.h>
#include <PendingFiles.h>
#include <WholeFile.h>
#include <ZipExtractor.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtDebug>

#include <algorithm>

namespace ImportFiles {

bool isOneOf(const QString &file, const QStringList &files)
{
    return std::any_of(files.cbegin(), files.cend(),
                       [&file](const QString &other) { return GlobalUtils::sameFile(file, other); });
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

bool sameContent(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (!first.isFile() || !second.isFile() || first.size() != second.size())
        return false;
    QFile one(a);
    QFile other(b);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 ChunkSize = 1 << 20;
    for (qint64 left = first.size(); left > 0;) {
        const QByteArray chunk = one.read(qMin(ChunkSize, left));
        if (chunk.isEmpty() || other.read(chunk.size()) != chunk)
            return false;
        left -= chunk.size();
    }
    return true;
}

namespace {

/// Whether @p file holds what the file @p wanted of the folder holds, which is settled: no import places it now.
bool isThereAlready(const QString &file, const QString &wanted)
{
    return !PendingFiles::isPending(wanted) && sameContent(file, wanted);
}

/**
 * The file of @p folder that @p file, arriving again, is (see
 * Arrival::placed): under the name a copy of it would take first, the
 * validFilename() of @p baseName and @p suffix, or a copy the program placed
 * under one of that name's free variants. Empty when there is none. Reads
 * only files of the same size.
 */
QString heldAlready(const QString &file, const QString &folder, const QString &baseName, const QString &suffix)
{
    const QString wanted = QDir(folder).filePath(GlobalUtils::validFilename(baseName, suffix));
    if (isThereAlready(file, wanted))
        return wanted;
    // Sizes first: only a copy of the same size is read.
    const qint64 size = QFileInfo(file).size();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.size() != size
            || !GlobalUtils::isNameFor(entry.fileName(), baseName, suffix))
            continue;
        const QString copy = entry.absoluteFilePath();
        if (PendingFiles::isPlaced(copy) && isThereAlready(file, copy))
            return copy;
    }
    return QString();
}

} // namespace

Arrival copyIntoFolder(const QString &source, const QString &folder)
{
    const QFileInfo info(source);
    Arrival arrival;
    arrival.file = heldAlready(source, folder, info.baseName(), info.suffix());
    if (!arrival.file.isEmpty())
        return arrival;
    arrival.file = WholeFile::copyToFreeName(source, folder, info.baseName(), info.suffix(), nullptr,
                                             WholeFile::Arrival::AwaitingRow);
    arrival.placed = !arrival.file.isEmpty();
    if (!arrival.placed)
        arrival.error = QCoreApplication::translate("GlobalMapHandler",
                                                    "Error copying file '%1'. Make sure that the file exists and "
                                                    "that there is sufficient free disk space.")
                            .arg(source);
    return arrival;
}

Arrival unpackFirst(const QString &zip, const QString &folder, const QStringList &suffixes,
                    const QString &shownName)
{
    Arrival result;
    if (lacksSpaceForExtracting(QFileInfo(zip))) {
        result.error = QCoreApplication::translate("GlobalMapHandler", "Not enought free disk space for extracing '%1'")
                           .arg(shownName);
        return result;
    }
    // Unpacked apart, the file keeps the name it has in the archive, which
    // tells whether the folder holds that file already.
    const QString staging = makeStagingFolder(folder);
    const QStringList extracted = staging.isEmpty()
        ? QStringList()
        : ZipExtractor::extract(zip, staging, QSet<QString>(suffixes.cbegin(), suffixes.cend()), false, true, 1,
                                false);
    PendingFiles::removePlaced(zip);
    if (!extracted.isEmpty()) {
        const QFileInfo unpacked(extracted.first());
        result.file = heldAlready(unpacked.filePath(), folder, unpacked.completeBaseName(), unpacked.suffix());
        if (result.file.isEmpty()) {
            result.file = PendingFiles::placeAtFreeName(unpacked.filePath(), folder, unpacked.completeBaseName(),
                                                        unpacked.suffix());
            result.placed = !result.file.isEmpty();
        }
    }
    if (!staging.isEmpty())
        QDir(staging).removeRecursively();
    if (result.file.isEmpty()) {
        result.error = QCoreApplication::translate("GlobalMapHandler", "Error extracting zip file '%1'.").arg(shownName);
    }
    return result;
}

Arrival bringIn(const QString &file, const QString &folder, const QStringList &suffixes, bool copy,
                const QString &shownName)
{
    if (file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return unpackFirst(file, folder, suffixes, shownName);
    if (copy)
        return copyIntoFolder(file, folder);
    Arrival inPlace;
    inPlace.file = file;
    return inPlace;
}

} // namespace ImportFiles
