#ifndef MFEXTERNALRENDERTHEME_H
#define MFEXTERNALRENDERTHEME_H

#include "MFXmlRenderTheme.h"

class QFile;

/**
 * A render theme read from a file on disk or from the Qt resources
 * (":/osmarender/osmarender.xml"). Its folder is the prefix against which the
 * theme's symbol sources are resolved.
 */
class MFExternalRenderTheme : public MFXmlRenderTheme
{
public:
    /**
     * Takes ownership of @p themeFile, which need not be open yet. The file's
     * modification time and folder are read once, here. A null file gives a
     * source without a document. @p menuCallback is not owned and may be null.
     */
    MFExternalRenderTheme(QFile *themeFile, MFXmlRenderThemeMenuCallback *menuCallback);
    ~MFExternalRenderTheme() override;

    MFXmlRenderThemeMenuCallback *getMenuCallback() const override;
    QString getRelativePathPrefix() const override;
    /**
     * The theme file, opened read-only first when needed; only a regular file
     * is opened (a FIFO or a device is refused at once, never waited on). A
     * file that cannot be opened is reported and returned all the same, so that the parse
     * fails at its first read. Null when there is no file.
     */
    QIODevice *getRenderThemeAsStream() override;

    /** (high ^ low 32 bits of the modification time) × 31 + 961, plus the hash of the file name. */
    int hashCode() const;

private:
    Q_DISABLE_COPY(MFExternalRenderTheme)

    qint64 lastModified;
    MFXmlRenderThemeMenuCallback *menuCallback;
    QFile *themeFile;
    QString relativePathPrefix;
};

#endif // MFEXTERNALRENDERTHEME_H
