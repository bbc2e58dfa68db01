#ifndef INMEMORYRENDERTHEME_H
#define INMEMORYRENDERTHEME_H

#include "MFXmlRenderTheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

/**
 * A render theme document held in memory, for the engine's tests and
 * fuzzers: the theme source the parser reads, with an optional menu
 * callback, its symbols resolved against @p relativePathPrefix.
 */
class InMemoryRenderTheme : public MFXmlRenderTheme
{
public:
    explicit InMemoryRenderTheme(const QByteArray &document, MFXmlRenderThemeMenuCallback *menuCallback = nullptr,
                                 const QString &relativePathPrefix = QString())
        : menuCallback(menuCallback)
        , relativePathPrefix(relativePathPrefix)
    {
        buffer.setData(document);
    }

    MFXmlRenderThemeMenuCallback *getMenuCallback() const override { return menuCallback; }
    QString getRelativePathPrefix() const override { return relativePathPrefix; }
    /** The document, opened again for each parse. */
    QIODevice *getRenderThemeAsStream() override
    {
        if (!buffer.isOpen())
            buffer.open(QIODevice::ReadOnly);
        return &buffer;
    }

private:
    QBuffer buffer;
    MFXmlRenderThemeMenuCallback *menuCallback;
    QString relativePathPrefix;
};

#endif // INMEMORYRENDERTHEME_H
