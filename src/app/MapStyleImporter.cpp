#include "MapStyleImporter.h"

#include <DataFolders.h>
#include <GlobalUtils.h>
#include <MapStyleObject.h>
#include <ZipExtractor.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

namespace {

// Attempts at a new folder name when others keep taking the chosen one.
constexpr int MaxNameAttempts = 100;

MapStyleImporter::Result failure(const QString &message)
{
    MapStyleImporter::Result result;
    result.error = message;
    return result;
}

/// A new hidden folder in @p parent to unpack into; empty when none could be made.
QString makeStagingFolder(const QString &parent)
{
    if (!QDir().mkpath(parent))
        return QString();
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString folder = parent + QStringLiteral("/.import-") + GlobalUtils::getRandomString().left(16);
        // mkdir fails on an existing name, so the folder is ours alone.
        if (QDir().mkdir(folder))
            return folder;
    }
    return QString();
}

/// Renames @p staging to a new random name in @p parent, never onto an existing one.
QString moveToNewRandomFolder(const QString &staging, const QString &parent)
{
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString folder = parent + QDir::separator() + GlobalUtils::getRandomString();
        switch (GlobalUtils::renameWithoutReplacing(staging, folder)) {
        case GlobalUtils::RenameResult::Renamed:
            return folder;
        case GlobalUtils::RenameResult::Failed:
            return QString();
        case GlobalUtils::RenameResult::Taken:
            break;
        }
    }
    return QString();
}

/// The render themes below @p folder, in the order of the walk.
QStringList themesIn(const QString &folder)
{
    QStringList themes;
    QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        themes.append(it.next());
    return themes;
}

MapStyleObject *createRecord(const QString &theme, const DataFolders &folders)
{
    const QFileInfo info(theme);
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return new MapStyleObject(-1, folders.toStoredPath(DataFolders::MapStyles, theme),
                              created.toMSecsSinceEpoch(), MapFileObject::MapType_Mapsforge, info.baseName());
}

} // namespace

MapStyleImporter::Result MapStyleImporter::import(const QString &filename, const DataFolders &folders,
                                                  QThread *importingThread)
{
    Result result;
    QStringList themes;
    if (filename.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        const QString stylesFolder = folders.folder(DataFolders::MapStyles);
        const QString extractionFailed = tr("Error extracting zip file '%1'.").arg(filename);
        const QString staging = makeStagingFolder(stylesFolder);
        const QStringList extracted = staging.isEmpty()
            ? QStringList()
            : ZipExtractor::extract(filename, staging,
                                    {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("svg"),
                                     QStringLiteral("xml")},
                                    true, true, MaxArchiveFiles, true, MaxArchiveBytes);
        // An archive in the styles folder was downloaded there to be unpacked.
        if (folders.contains(DataFolders::MapStyles, filename) && !QFile::remove(filename))
            qWarning().noquote() << "Error deleting zip file: " + filename;
        if (extracted.isEmpty() || themesIn(staging).isEmpty()) {
            if (!staging.isEmpty())
                QDir(staging).removeRecursively();
            return failure(extractionFailed);
        }
        result.createdFolder = moveToNewRandomFolder(staging, stylesFolder);
        if (result.createdFolder.isEmpty()) {
            QDir(staging).removeRecursively();
            return failure(extractionFailed);
        }
        themes = themesIn(result.createdFolder);
    } else {
        themes.append(filename);
    }

    for (const QString &theme : qAsConst(themes)) {
        MapStyleObject *style = createRecord(theme, folders);
        style->moveToThread(importingThread);
        result.styles.append(style);
    }
    return result;
}

QString MapStyleImporter::removableStyleFolder(const QString &themePath, const QString &stylesFolder)
{
    const QFileInfo folder(QFileInfo(themePath).absolutePath());
    if (folder.isSymLink())
        return QString();
    const QString canonical = folder.canonicalFilePath();
    const QString root = QFileInfo(stylesFolder).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return QString();
    return canonical;
}
