#include "ImportFiles.h"

#include <WholeFile.h>
#include <ZipExtractor.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtDebug>

namespace ImportFiles {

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
    const QStringList extracted = ZipExtractor::extract(zip, folder, QSet<QString>(suffixes.cbegin(), suffixes.cend()),
                                                        false, true, 1, false);
    if (removeArchive && !QFile::remove(zip))
        qWarning().noquote() << "Error deleting zip file: " + zip;
    if (extracted.isEmpty())
        result.error = QCoreApplication::translate("GlobalMapHandler", "Error extracting zip file '%1'.").arg(zip);
    else
        result.file = extracted.first();
    return result;
}

} // namespace ImportFiles
