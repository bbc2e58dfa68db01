/*
 * Supplies a theme document from a file it owns, along with the folder and a hash that identify
 * it. The time and folder are fixed at construction, while the file is opened only when the stream
 * is first asked for.
 */
#include "MFExternalRenderTheme.h"

#include "MFRegularFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

QFileInfo fileInfo(const QFile *file)
{
    // Without a file the info is empty and does not exist, which makes the modification time 0.
    return file ? QFileInfo(file->fileName()) : QFileInfo();
}

qint64 modificationTime(const QFileInfo &info)
{
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

} // namespace

MFExternalRenderTheme::MFExternalRenderTheme(QFile *themeFile, MFXmlRenderThemeMenuCallback *menuCallback)
    : lastModified(modificationTime(fileInfo(themeFile)))
    , menuCallback(menuCallback)
    , themeFile(themeFile)
    , relativePathPrefix(themeFile ? fileInfo(themeFile).absolutePath() : QString())
{
}

MFExternalRenderTheme::~MFExternalRenderTheme()
{
    // This also closes the file, so a stream handed out earlier must not be used after the theme
    // is gone.
    delete themeFile;
}

MFXmlRenderThemeMenuCallback *MFExternalRenderTheme::getMenuCallback() const
{
    return menuCallback;
}

QString MFExternalRenderTheme::getRelativePathPrefix() const
{
    return relativePathPrefix;
}

QIODevice *MFExternalRenderTheme::getRenderThemeAsStream()
{
    if (!themeFile) {
        qWarning("Error opening MFExternalRenderTheme::getRenderThemeAsStream: no theme file");
        return nullptr;
    }
    // A file that is already open is returned at its current read position; nothing rewinds it.
    if (!themeFile->isOpen() && !MFRegularFile::open(*themeFile))
        qWarning("Error opening MFExternalRenderTheme::getRenderThemeAsStream");
    return themeFile;
}

int MFExternalRenderTheme::hashCode() const
{
    // Unsigned arithmetic lets the product wrap instead of overflowing. With no file the time is
    // 0, so the result is 0 * 31 + 961 = 961.
    const quint64 bits = quint64(lastModified);
    quint32 result = quint32(bits >> 32) ^ quint32(bits);
    result = result * 31 + 961;
    if (themeFile)
        result += qHash(themeFile->fileName());
    return int(result);
}
