#pragma once

#include <QObject>

namespace PropertyAssign {

/**
 * The setter rule of the QML-facing records (tracks, maps, styles): assigns @p value to
 * @p member only when they differ, then emits @p changed of @p object with the
 * new value. Returns whether the value changed.
 *
 * Values are compared with operator==, so a NaN always counts as a change.
 */
template <class Object, typename T, typename Value, typename Signal>
bool assign(Object *object, T &member, const Value &value, Signal changed)
{
    if (member == value)
        return false;
    member = value;
    Q_EMIT(object->*changed)(member);
    return true;
}

} // namespace PropertyAssign
