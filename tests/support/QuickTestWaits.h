#pragma once

#include "BusyMachine.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace QuickTestWaits {

/**
 * Gives the Qt Quick tests of @p engine the time a busy machine needs, as
 * "busyMachineTimeoutMs": the time of each of their tryCompare() and
 * tryVerify(), whose own is five seconds.
 */
inline void publish(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("busyMachineTimeoutMs"), BusyMachine::TimeoutMs);
}

} // namespace QuickTestWaits
