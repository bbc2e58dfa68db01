/*
 * Passes a render theme's question for its visible categories to the style's settings until the
 * style is destroyed, with one mutex guarding the settings pointer between the thread that asks
 * and the one that destroys.
 */
#include "StyleMenuCallback.h"

#include <MapStyleObject.h>
#include <MapsforgeStyleSettings.h>

#include <QMutexLocker>

QSharedPointer<StyleMenuCallback> StyleMenuCallback::forStyle(MapStyleObject *style)
{
    QSharedPointer<StyleMenuCallback> callback(new StyleMenuCallback(style->mapsforgeSettings()));
    // The style sends destroyed() before its children, the settings among
    // them, are deleted: the settings are still whole while a parse finishes.
    const QWeakPointer<StyleMenuCallback> weak = callback;
    // The lambda holds the callback weakly, so the connection does not keep it alive. The strong
    // reference taken inside keeps it whole until detach() returns.
    callback->m_styleDestroyed = QObject::connect(style, &QObject::destroyed, [weak] {
        if (const QSharedPointer<StyleMenuCallback> alive = weak.toStrongRef())
            alive->detach();
    });
    return callback;
}

StyleMenuCallback::StyleMenuCallback(MapsforgeStyleSettings *settings)
    : m_settings(settings)
{
}

StyleMenuCallback::~StyleMenuCallback()
{
    QObject::disconnect(m_styleDestroyed);
}

QSet<QString> StyleMenuCallback::getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu)
{
    QMutexLocker locker(&m_mutex);
    return m_settings ? m_settings->getCategories(styleMenu) : QSet<QString>();
}

void StyleMenuCallback::detach()
{
    QMutexLocker locker(&m_mutex);
    m_settings = nullptr;
}
