/*
 * Turns the collected fields into a new, shared sub-file description.
 */
#include "MFSubFileParameterBuilder.h"

#include "MFSubFileParameter.h"

QSharedPointer<MFSubFileParameter> MFSubFileParameterBuilder::build() const
{
    return QSharedPointer<MFSubFileParameter>(new MFSubFileParameter(*this));
}
