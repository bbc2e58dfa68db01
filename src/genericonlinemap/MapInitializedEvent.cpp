#include "MapInitializedEvent.h"

int MapInitializedEvent::customEventType = 0;

MapInitializedEvent::MapInitializedEvent(QGeoTiledMappingManagerEngineGenericOnlineMap *engine)
    : QEvent(type())
    , m_engine(engine)
{
}

QEvent::Type MapInitializedEvent::type()
{
    // Engines are created on the GUI thread only, so the first use needs no lock.
    if (customEventType == 0)
        customEventType = QEvent::registerEventType(-1);
    return static_cast<QEvent::Type>(customEventType);
}
