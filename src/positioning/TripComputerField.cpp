/*
 * Both updaters go through PropertyAssign::assign(), so a text equal to the one held emits no
 * signal and returns false.
 */
#include "TripComputerField.h"

#include <PropertyAssign.h>

TripComputerField::TripComputerField(QObject *parent)
    : QObject(parent)
{
}

bool TripComputerField::update_header(const QString &header)
{
    return PropertyAssign::assign(this, m_header, header, &TripComputerField::headerChanged);
}

bool TripComputerField::update_value(const QString &value)
{
    return PropertyAssign::assign(this, m_value, value, &TripComputerField::valueChanged);
}
