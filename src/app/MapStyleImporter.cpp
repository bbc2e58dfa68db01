#include "MapStyleImporter.h"

#include "ImportFiles.h"

#include <DataFolders.h>
#include <GlobalUtils.h>
#include <MFRegularFile.h>
#include <MapStyleObject.h>
#include <PendingFiles.h>
#include <ZipExtractor.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace {

/**
 * Renames @p staging to a new random name in @p parent, never onto an
 * existing one, noted with @p sources, pending until its rows are stored.
 */
QString moveToNewRandomFolder(const QString &staging, const QString &parent, const QStringList &sources)
{
    return GlobalUtils::placeUnderFreeName(
        [&] { return parent + QDir::separator() + GlobalUtils::getRandomString(); },
        [&](const QString &folder) { return PendingFiles::place(staging, folder, sources); });
}

/// The digest of the bytes of @p archive, as a source of the folder it is unpacked into; empty when unreadable.
QString digestOf(const QString &archive)
{
    QFile file(archive);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!MFRegularFile::open(file) || !hash.addData(&file))
        return QString();
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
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

} // namespace

MapStyleImporter::Result MapStyleImporter::import(const QString &filename, const QString &chosen,
                                                  const QString &address, const DataFolders &folders,
                                                  bool handedOver)
{
    Result result;
    result.source = chosen;
    // A finished download is the program's file from here on, marked as a file it placed.
    if (handedOver && !PendingFiles::adopt(filename))
        qWarning().noquote() << "Cannot note the downloaded style as the program's own:" << filename;
    if (!filename.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        result.themes.append(filename);
        return result;
    }
    const QString stylesFolder = folders.folder(DataFolders::MapStyles);
    const QString staging = ImportFiles::makeStagingFolder(stylesFolder);
    const QStringList extracted = staging.isEmpty()
        ? QStringList()
        : ZipExtractor::extract(filename, staging,
                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("svg"),
                                 QStringLiteral("xml")},
                                true, true, MaxArchiveFiles, true, MaxArchiveBytes);
    const QString digest = extracted.isEmpty() ? QString() : digestOf(filename);
    // A downloaded archive goes once unpacked; the user's own stays.
    PendingFiles::removePlaced(filename);
    const QStringList themes = extracted.isEmpty() ? QStringList() : themesIn(staging);
    if (themes.isEmpty()) {
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
        result.error = tr("Error extracting zip file '%1'.").arg(chosen);
        return result;
    }
    result.stagingFolder = staging;
    for (const QString &source : {digest, address}) {
        if (!source.isEmpty())
            result.sources.append(source);
    }
    for (const QString &theme : themes)
        result.themes.append(QDir(staging).relativeFilePath(theme));
    return result;
}

QString MapStyleImporter::placeArchive(const QString &staging, const QString &stylesFolder, const QString &target,
                                       const QStringList &sources)
{
    if (target.isEmpty())
        return moveToNewRandomFolder(staging, stylesFolder, sources);
    // Only into a real folder of the styles folder that the program placed, never through a link out of it.
    const QFileInfo targetInfo(target);
    const QString root = QFileInfo(stylesFolder).canonicalFilePath();
    if (root.isEmpty() || targetInfo.isSymLink() || QFileInfo(targetInfo.canonicalFilePath()).absolutePath() != root
        || !PendingFiles::addToPlaced(staging, target, sources))
        return QString();
    QDir(staging).removeRecursively();
    return target;
}

std::pair<QString, QString> MapStyleImporter::archivePlace(const QString &storedFilename, const QString &stylesFolder)
{
    if (storedFilename.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(storedFilename))
        return {};
    const QStringList parts = QDir::cleanPath(storedFilename).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return {};
    const QString folder = stylesFolder + QLatin1Char('/') + parts.first();
    const QFileInfo info(folder);
    if ((info.exists() || info.isSymLink()) && !PendingFiles::isPlaced(folder))
        return {};
    return {folder, parts.mid(1).join(QLatin1Char('/'))};
}

qint64 MapStyleImporter::themeTime(const QString &theme)
{
    const QFileInfo info(theme);
    return (info.birthTime().isValid() ? info.birthTime() : info.lastModified()).toMSecsSinceEpoch();
}

MapStyleObject *MapStyleImporter::createRecord(const QString &theme, qint64 time, const DataFolders &folders)
{
    return new MapStyleObject(-1, folders.toStoredPath(DataFolders::MapStyles, theme), time,
                              MapFileObject::MapType_Mapsforge, QFileInfo(theme).baseName());
}

namespace {

/// Whether one of @p paths lies in the folder @p folder, or below it.
bool anyWithin(const QStringList &paths, const QString &folder)
{
    return std::any_of(paths.cbegin(), paths.cend(),
                       [&folder](const QString &path) { return path.startsWith(folder + QLatin1Char('/')); });
}

/// @p path cleaned and absolute, through the canonical path of its folder where that exists.
QString cleanFullPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

} // namespace

MapStyleImporter::OwnFiles MapStyleImporter::ownFiles(const QString &themePath, const QStringList &otherThemes,
                                                      const QString &stylesFolder)
{
    if (themePath.isEmpty() || themePath.startsWith(QLatin1Char(':')) || ImportFiles::isOneOf(themePath, otherThemes))
        return {};
    const QString theme = cleanFullPath(themePath);
    QStringList others;
    for (const QString &other : otherThemes)
        others.append(cleanFullPath(other));
    const QString root = QFileInfo(stylesFolder).canonicalFilePath();
    const QString below = root.isEmpty() || !theme.startsWith(root + QLatin1Char('/'))
        ? QString()
        : theme.mid(root.size() + 1);
    // The folder the program unpacked the theme's archive into, if it came so.
    const int cut = below.indexOf(QLatin1Char('/'));
    const QString archive = cut > 0 ? root + QLatin1Char('/') + below.left(cut) : QString();
    if (!archive.isEmpty() && PendingFiles::isPlaced(archive)) {
        if (!anyWithin(others, archive))
            return {archive, archive};
        const QString folder = QFileInfo(theme).absolutePath();
        if (folder != archive && !anyWithin(others, folder))
            return {archive, folder};
        return {archive, theme};
    }
    // A clone's copy of a theme; nothing of the user's.
    if (PendingFiles::isPlaced(theme))
        return {theme, theme};
    return {};
}

void MapStyleImporter::removeOwnFiles(const OwnFiles &files)
{
    if (files.placed == files.path)
        PendingFiles::removePlaced(files.path);
    else
        PendingFiles::removeFromPlaced(files.placed, files.path);
}
