// The icon library: the user's icons and the built-in ones, for the icon picker.

#include "GlobalMapHandler.h"

#include "IconModelEntry.h"

#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <MFRegularFile.h>
#include <QQmlObjectListModel.h>
#include <WholeFile.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtDebug>

#include <algorithm>

// Outside any namespace, as Q_INIT_RESOURCE requires: the built-in icons live
// in the resources of a static library, which the linker keeps only when
// they are referred to.
static void initBuiltInIcons()
{
    Q_INIT_RESOURCE(caticons);
}

namespace {

bool hasIconSuffix(const QString &name)
{
    return name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
}

/// The suffix an icon made from a file with @p sourceSuffix is stored with:
/// one that the listing takes, so that the icon is found again at the next start.
QString iconSuffixFor(const QString &sourceSuffix)
{
    const QString lower = sourceSuffix.toLower();
    if (lower == QLatin1String("png") || lower == QLatin1String("jpg"))
        return sourceSuffix;
    if (lower == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    return QStringLiteral("png");
}

} // namespace

QStringList GlobalMapHandler::fillIconList(const QString &iconFolder)
{
    QStringList names;
    const QFileInfoList files = QDir(iconFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name.startsWith(QLatin1String("icons"), Qt::CaseInsensitive) && hasIconSuffix(name))
            names.append(name);
    }
    initBuiltInIcons();
    QDirIterator builtIn(QStringLiteral(":/caticons"), QDirIterator::Subdirectories);
    while (builtIn.hasNext()) {
        const QString path = builtIn.next();
        if (hasIconSuffix(path))
            names.append(QStringLiteral("qrc") + path);
    }
    // User icons, named "icons…", sort before "qrc…".
    std::sort(names.begin(), names.end());
    return names;
}

QStringList &GlobalMapHandler::iconNames()
{
    // The listing job needs nothing of this thread, so waiting for it is safe.
    if (m_iconListingPending) {
        m_iconNames = m_iconListing.result();
        m_iconListingPending = false;
    }
    return m_iconNames;
}

void GlobalMapHandler::populateIconModelList()
{
    m_iconsModel->clear();
    QList<IconModelEntry *> entries;
    for (const QString &name : qAsConst(iconNames()))
        entries.append(new IconModelEntry(name, !name.startsWith(QLatin1String("qrc"))));
    m_iconsModel->append(entries);
}

void GlobalMapHandler::deleteSelectedIcons()
{
    const QString folder = m_settings->defaultIconPath();
    QList<IconModelEntry *> removed;
    for (IconModelEntry *entry : m_iconsModel->toList()) {
        if (!entry->checked())
            continue;
        iconNames().removeOne(entry->path());
        removed.append(entry);
        const QString file = folder + QDir::separator() + entry->path();
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qWarning().noquote() << "Error deleting: " + file;
    }
    m_iconsModel->remove(removed);
}

void GlobalMapHandler::importNewIcons()
{
    const QStringList files = QFileDialog::getOpenFileNames(nullptr, tr("Import icons"),
                                                            m_settings->lastImageImportPath(),
                                                            tr("Images (*.png *.jpg);;All files (*.*)"));
    importNewIconsInternal(files);
}

void GlobalMapHandler::importNewIconsInternal(const QStringList &files)
{
    // The start-up listing must have read the folder before the first new
    // file lands there, or it would list that file a second time.
    QStringList &names = iconNames();
    for (const QString &file : files) {
        // The icon library lists the folder: a new icon is in the library once it is there.
        const QString stored = scaleAndSaveIconForImage(m_settings->defaultIconPath(), file,
                                                        m_settings->maximumIconSize(), QStringLiteral("icons"),
                                                        WholeFile::Arrival::Named);
        if (stored.isEmpty())
            continue;
        const QString name = QFileInfo(stored).fileName();
        names.append(name);
        m_iconsModel->append(new IconModelEntry(name, true));
    }
}

QString GlobalMapHandler::scaleAndSaveIconForImage(const QString &folder, const QString &imagePath, int maxSize,
                                                   const QString &baseName, WholeFile::Arrival arrival)
{
    QFile source(imagePath);
    // A FIFO or a device chosen as a picture would be read for ever.
    if (!MFRegularFile::open(source)) {
        qWarning().noquote() << "Error reading image " + imagePath;
        return QString();
    }
    QImageReader reader(&source, QFileInfo(imagePath).suffix().toLatin1());
    const QSize size = reader.size();
    if (size.isValid() && maxSize < qMax(size.width(), size.height()))
        reader.setScaledSize(size.scaled(maxSize, maxSize, Qt::KeepAspectRatio));

    const QString suffix = iconSuffixFor(QFileInfo(imagePath).suffix());
    const QImage image = size.isValid() ? reader.read() : QImage();
    QDir().mkpath(folder);
    WholeFile file(folder);
    file.setArrival(arrival);
    QString target;
    if (!image.isNull() && file.open(QIODevice::WriteOnly)
        && image.save(&file, suffix.toLower() == QLatin1String("jpg") ? "JPG" : "PNG", 80))
        target = file.commitToFreeName(baseName, suffix);
    if (target.isEmpty())
        qWarning().noquote() << "Error saving image to " + GlobalUtils::getNextValidFilename(folder, baseName, suffix);
    return target;
}
