/*
 * Maps rule text to a closed state by exact comparisons.
 */
#include "MFClosed.h"

#include <QString>

MFClosed::Closed MFClosed::fromString(const QString &value)
{
    if (value == QLatin1String("any"))
        return ANY;
    if (value == QLatin1String("no"))
        return NO;
    if (value == QLatin1String("yes"))
        return YES;
    // Null and empty strings end here too.
    return static_cast<Closed>(3);
}
