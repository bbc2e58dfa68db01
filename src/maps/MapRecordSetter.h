#pragma once

#include <QObject>

namespace MapRecordSetter {

/**
 * The setter rule of the map and style records: assigns @p value to @p member
 * only when they differ, then emits @p changed of @p object with the stored
 * value. Returns whether the value changed.
 *
 * The comparison is exact, so a NaN always counts as a change.
 */
template <class Object, typename T, typename Value, typename Signal>
bool assign(Object *object, T &member, const Value &value, Signal changed)
{
    if (!(member != value))
        return false;
    member = value;
    Q_EMIT(object->*changed)(member);
    return true;
}

} // namespace MapRecordSetter
