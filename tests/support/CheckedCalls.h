#pragma once

#include <QtTest/qtestcase.h>

/**
 * Qt Test's checks (QVERIFY, QCOMPARE, the QTRY_ macros, QFAIL) end only the
 * function they are written in. A helper that checks (a click that cannot
 * land, a dialog that does not close) returns to its caller after a failed
 * check, and the caller would go on: its next wait would run out for
 * nothing and its next check report a second failure that only follows from
 * the first. So every call of a helper that checks is made through one of
 * these, which end the calling function as well once the running test has
 * failed, or is the last thing its caller does, whose own callers stop then;
 * tst_checkedcalls keeps it so.
 */

/// Makes the call @p ... (a helper that checks) and returns from the calling function when the test has failed.
#define CHECKED(...)                                                                                                   \
    do {                                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

/// CHECKED() in a function that returns a value: returns @p value when the test has failed.
#define CHECKED_OR_RETURN(value, ...)                                                                                  \
    do {                                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if (QTest::currentTestFailed())                                                                                \
            return value;                                                                                              \
    } while (false)

/**
 * Declares @p declaration (as "const QString text") with the value of the call
 * @p ... (a helper that checks) and returns from the calling function when
 * the test has failed. A declaration of the block it stands in: never the
 * lone statement of an if or a loop.
 */
#define CHECKED_INIT(declaration, ...)                                                                                 \
    declaration = __VA_ARGS__;                                                                                         \
    if (QTest::currentTestFailed())                                                                                    \
    return
