/*
 * Turns the collected header fields into a new, shared MFMapFileInfo.
 */
#include "MFMapFileInfoBuilder.h"

#include "MFMapFileInfo.h"
#include "MFOptionalFields.h"

QSharedPointer<MFMapFileInfo> MFMapFileInfoBuilder::build() const
{
    return QSharedPointer<MFMapFileInfo>(new MFMapFileInfo(*this));
}
