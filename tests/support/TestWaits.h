#pragma once

#include "BusyMachine.h"

#include <QDeadlineTimer>
#include <QtTest/qtestcase.h>

/**
 * Built ahead of every test program's own sources: Qt's QTRY_ macros that
 * name no time of their own wait as long as a busy machine needs
 * (BusyMachine::TimeoutMs), not Qt's five seconds. Those that name one name
 * this one too.
 *
 * And a wait whose condition does not come ends once its time has passed on
 * the clock, with its check's failure. Qt's own counts only its pauses, not
 * the time its condition takes to be asked (a sqlite3 run, a picture of the
 * window), and then waits twice as long again to tell whether more time
 * would have done: a failing wait of the busy machine's 30 s lasted a minute
 * and a half, several minutes when its condition asks sqlite3.
 */

#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                                       \
    if (!(expr))                                                                                                       \
        QTest::qWait(0);                                                                                               \
    const QDeadlineTimer qt_test_deadline(timeoutValue);                                                               \
    while (!(expr) && !qt_test_deadline.hasExpired())                                                                  \
        QTest::qWait(step);
#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), BusyMachine::TimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), BusyMachine::TimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, BusyMachine::TimeoutMs)
