#pragma once

class AbstractLiveTrackingService;
class BackgroundNetworkThread;
class MapUnitsHandler;
template <typename T>
class QQmlObjectListModel;

/**
 * What the positioning objects need of the application core that owns them.
 *
 * The map handler of an interface lifetime implements it and hands itself to
 * the position manager and the trip computer, which thereby depend on this
 * small face instead of on the whole application core. A host outlives the
 * objects it is given to (in the program it is their parent).
 */
class AbstractPositioningHost
{
public:
    /// The units handler of the lifetime: unit names and conversions for the trip computer.
    virtual MapUnitsHandler *getMapUnitsHandler() const = 0;
    /// The live-tracking services, offered every recorded point in list order; null where there are none.
    virtual QQmlObjectListModel<AbstractLiveTrackingService> *getLiveTrackingServices() const { return nullptr; }
    /// The queue that sends the live-tracking requests; null where there is none (yet).
    virtual BackgroundNetworkThread *getBackgroundNetworkThread() const { return nullptr; }

protected:
    ~AbstractPositioningHost() = default;
};
