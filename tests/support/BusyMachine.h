#pragma once

#include <QtGlobal>

/**
 * What the tests allow for a machine whose cores are busy with other work,
 * as a CI runner's two often are, or a developer's with builds beside: a
 * page, a reply or a control at rest that comes in a fraction of a second
 * on a quiet machine can take many seconds there. A wait for a condition
 * returns as soon as it holds, so a generous limit costs time only when the
 * test fails.
 *
 * Every wait of the tests for something to happen gives this time (a
 * multiple of it for work that takes long even on a quiet machine), never
 * one of its own, and so do Qt's QTRY_ macros that name no time
 * (TestWaits.h). A check that the program does something within a time it
 * promises (a stall timeout, a retry interval) says so in its name and
 * measures that time on the program's own clock instead of waiting for it.
 * tst_testwaits keeps it so.
 */
namespace BusyMachine {

/// How long a test waits for what an action brings before it fails.
constexpr int TimeoutMs = 30000;

/**
 * How many times its usual time a test may take: more than 1 on a machine
 * kept busy on purpose (the test script's stress mode). There, a delay that
 * tells a fault apart from a busy machine's on a usual one is the busy
 * machine's own, and a check of such a delay allows for it.
 */
inline int timeFactor()
{
    bool read = false;
    const int factor = qEnvironmentVariableIntValue("OMBRELIN_TEST_TIME_FACTOR", &read);
    return read && factor > 1 ? factor : 1;
}

} // namespace BusyMachine
