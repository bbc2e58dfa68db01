/*
 * Maps rule text to an element kind by exact comparisons.
 */
#include "MFElement.h"

#include <QString>

MFElement::Element MFElement::fromString(const QString &value)
{
    if (value == QLatin1String("any"))
        return ANY;
    if (value == QLatin1String("node"))
        return NODE;
    if (value == QLatin1String("way"))
        return WAY;
    // Null and empty strings end here too.
    return static_cast<Element>(3);
}
