/*
 * Holds one found place and tells bound items about changes of its icon, its box and its end.
 */
#include "SearchResult.h"

SearchResult::SearchResult(const QString &name, const QGeoCoordinate &position,
                           const QGeoRectangle &boundingBox, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_position(position)
    , m_boundingBox(boundingBox)
{
}

SearchResult::~SearchResult()
{
    // Has to happen in this destructor: when QObject's own destructor emits destroyed(), the
    // members behind the properties are already gone.
    if (m_loaded) {
        m_loaded = false;
        Q_EMIT loadedChanged(false);
    }
}

bool SearchResult::update_iconUrl(const QString &iconUrl)
{
    if (m_iconUrl == iconUrl)
        return false;
    m_iconUrl = iconUrl;
    Q_EMIT iconUrlChanged(m_iconUrl);
    return true;
}

bool SearchResult::update_boundingBox(const QGeoRectangle &boundingBox)
{
    if (m_boundingBox == boundingBox)
        return false;
    m_boundingBox = boundingBox;
    Q_EMIT boundingBoxChanged(m_boundingBox);
    return true;
}
