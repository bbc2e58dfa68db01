#pragma once

#include "BusyMachine.h"

#include <QtTest/qtestcase.h>

/**
 * Built ahead of every test program's own sources: Qt's QTRY_ macros that
 * name no time of their own wait as long as a busy machine needs
 * (BusyMachine::TimeoutMs), not Qt's five seconds. Those that name one name
 * this one too.
 */

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), BusyMachine::TimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), BusyMachine::TimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, BusyMachine::TimeoutMs)
