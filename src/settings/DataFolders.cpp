/*
 * Converts between stored short paths and full paths, with one folder for each kind of data.
 * Widening works on the text of the path alone, so the file need not exist. Narrowing a kind that
 * is kept by path, and the containment test, resolve canonical paths and so depend on what is on
 * disk. Both directions share isWithin.
 */
#include "DataFolders.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcDataFolders, "ombrelin.settings.folders")

const QString qrcScheme = QStringLiteral("qrc:");

// Paths may come from other platforms: a backslash counts as a separator.
QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool isBareFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// Whether @p path is @p folder or lies below it; both are clean or canonical.
bool isWithin(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    // The closing slash keeps "/data/maps2" from counting as inside "/data/maps".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

QString DataFolders::toFullPath(Kind kind, const QString &path, bool qmlFormat) const
{
    if (path.startsWith(qrcScheme))
        return path;
    if (kind == MapStyles && path.startsWith(QLatin1Char(':')))
        return qmlFormat ? QStringLiteral("qrc") + path : path;

    const QString &folder = m_folders[kind];
    if (keepsBareFileNames(kind)) {
        if (!path.isEmpty() && !isBareFileName(path)) {
            qCWarning(lcDataFolders).noquote() << "Refusing a stored file name that is not a bare name:" << path;
            return QString();
        }
    } else {
        if (!QFileInfo(path).isRelative())
            return path;
        // Cleaning resolves ".." before the comparison: in "/data/maps", "eu/../../x" becomes
        // "/data/x" and is refused, while "eu/../x" stays inside.
        const QString cleanFolder = QDir::cleanPath(withSlashes(folder));
        if (!isWithin(QDir::cleanPath(cleanFolder + QLatin1Char('/') + withSlashes(path)), cleanFolder)) {
            qCWarning(lcDataFolders).noquote() << "Refusing a stored path that leaves its folder:" << path;
            return QString();
        }
    }

    const QString joined = folder + QDir::separator() + path;
    const QString url = QUrl::fromLocalFile(joined).toString();
    if (kind == Icons)
        qCDebug(lcDataFolders).noquote() << url;
    return qmlFormat ? url : joined;
}

QString DataFolders::toStoredPath(Kind kind, const QString &fullPath) const
{
    if (fullPath.isEmpty())
        return QString();
    if (fullPath.startsWith(qrcScheme) || (kind == MapStyles && fullPath.startsWith(QLatin1Char(':'))))
        return fullPath;

    const QFileInfo info(withSlashes(fullPath));
    if (keepsBareFileNames(kind))
        return info.fileName();

    const QString fileName = info.fileName();
    // Tests the directory rather than the file, so the file itself need not exist.
    if (fileName.isEmpty() || !contains(kind, info.path()))
        return fullPath;
    const QString canonicalDir = QFileInfo(info.path()).canonicalFilePath();
    // Both sides are canonical, or a link on one side would add ".." steps. "/data/maps/eu/a.map"
    // in "/data/maps" gives "eu/a.map".
    return QDir(canonicalFolder(kind)).relativeFilePath(canonicalDir + QLatin1Char('/') + fileName);
}

bool DataFolders::contains(Kind kind, const QString &fullFilePath) const
{
    if (fullFilePath.isEmpty())
        return false;
    const QString path = QFileInfo(withSlashes(fullFilePath)).canonicalFilePath();
    const QString folder = canonicalFolder(kind);
    // A missing path has an empty canonical form; two of them would compare equal in isWithin.
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return isWithin(path, folder);
}

QString DataFolders::canonicalFolder(Kind kind) const
{
    const QString &folder = m_folders[kind];
    return folder.isEmpty() ? QString() : QFileInfo(withSlashes(folder)).canonicalFilePath();
}
