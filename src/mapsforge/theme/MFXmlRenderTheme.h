#ifndef MFXMLRENDERTHEME_H
#define MFXMLRENDERTHEME_H

#include <QString>

class MFXmlRenderThemeMenuCallback;
class QIODevice;

/** The source of a render-theme document, used by one parse at a time. */
class MFXmlRenderTheme
{
public:
    virtual ~MFXmlRenderTheme() = default;

    /** The owner of the style choices, or null when every category is shown. */
    virtual MFXmlRenderThemeMenuCallback *getMenuCallback() const = 0;
    /** The folder of the theme, without a trailing separator; symbol sources are resolved inside it. */
    virtual QString getRelativePathPrefix() const = 0;
    /** The document, open for reading; it stays with the source. */
    virtual QIODevice *getRenderThemeAsStream() = 0;
};

#endif // MFXMLRENDERTHEME_H
