#pragma once

#include <QEvent>

class QGeoTiledMappingManagerEngineGenericOnlineMap;

/**
 * Announces a new mapping engine to the application core, which registers it
 * as the next map layer. Posted to the application object by the engine's
 * constructor; compare an event's type with MapInitializedEvent::type().
 */
class MapInitializedEvent : public QEvent
{
public:
    explicit MapInitializedEvent(QGeoTiledMappingManagerEngineGenericOnlineMap *engine);

    /// The event type, one user event number for the whole process, registered on first use.
    static QEvent::Type type();

    /// Whether the event announces the engine's removal; false in every event this program posts.
    bool isRemoval() const { return m_removal; }
    /// The engine, not owned.
    QGeoTiledMappingManagerEngineGenericOnlineMap *getPtrMapEngine() const { return m_engine; }

private:
    static int customEventType;

    bool m_removal = false;
    QGeoTiledMappingManagerEngineGenericOnlineMap *m_engine;
};
