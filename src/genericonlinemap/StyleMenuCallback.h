#pragma once

#include <MFXmlRenderThemeMenuCallback.h>

#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class MapStyleObject;
class MapsforgeStyleSettings;

/**
 * The style-menu callback of a render theme that a tile provider thread
 * parses: it passes the question for the visible categories on to the style's
 * MapsforgeStyleSettings for as long as the style lives.
 *
 * The worker parses the theme while the GUI thread may delete the style. The
 * style's destruction detaches the callback under its mutex, so it waits for a
 * question being answered at that moment; afterwards the callback answers
 * with no filtering (every category drawn). The worker holds the callback by
 * shared pointer for as long as its theme may be parsed.
 */
class StyleMenuCallback : public MFXmlRenderThemeMenuCallback
{
public:
    /**
     * A callback for the settings of @p style, detached when the style is
     * destroyed. Call on the style's (the GUI) thread.
     */
    static QSharedPointer<StyleMenuCallback> forStyle(MapStyleObject *style);
    ~StyleMenuCallback() override;

    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override;

private:
    explicit StyleMenuCallback(MapsforgeStyleSettings *settings);
    void detach();

    QMutex m_mutex;
    MapsforgeStyleSettings *m_settings;
    /// To the style's destroyed(); cut when the callback goes first (on any thread).
    QMetaObject::Connection m_styleDestroyed;
};
