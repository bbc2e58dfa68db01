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

/**
 * assign() for a value that another property is read from: when the
 * assignment turns the flag @p flag of @p object, @p flagChanged is emitted
 * with the new flag after @p changed.
 */
template <class Object, typename T, typename Value, typename Signal, typename FlagSignal>
bool assignFollowedBy(Object *object, T &member, const Value &value, Signal changed, bool (Object::*flag)() const,
                      FlagSignal flagChanged)
{
    const bool before = (object->*flag)();
    if (!assign(object, member, value, changed))
        return false;
    if ((object->*flag)() != before)
        Q_EMIT(object->*flagChanged)(!before);
    return true;
}

} // namespace PropertyAssign
