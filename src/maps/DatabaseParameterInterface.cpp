/*
 * Turns identifiers into storage keys and truth values into option texts and back.
 */
#include "DatabaseParameterInterface.h"

#include "StringHash.h"

DatabaseParameterInterface::~DatabaseParameterInterface() = default;

unsigned int DatabaseParameterInterface::identifierHash(const QString &identifier)
{
    return static_cast<unsigned int>(stringHash64(identifier.toUtf8()) & 0xffffffffu);
}

bool DatabaseParameterInterface::convertToBool(const QString &text)
{
    // Other spellings such as "TRUE" or "1" read as false.
    return text == QLatin1String("true");
}

QString DatabaseParameterInterface::convertToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
