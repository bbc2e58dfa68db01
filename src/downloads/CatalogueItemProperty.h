#pragma once

#include <PropertyAssign.h>

#include <type_traits>

/**
 * Declares a property of a catalogue entry that QML reads and only the
 * catalogue readers write: the Q_PROPERTY line, the getter, the change signal
 * carrying the new value, the member (value-initialised) and the private
 * setter update_NAME, which assigns and emits only when the value differs and
 * reports whether it did.
 */
#define OMBRELIN_CATALOGUE_PROPERTY(type, name)                                                    \
    Q_PROPERTY(type name READ name NOTIFY name##Changed)                                           \
public:                                                                                            \
    type name() const { return m_##name; }                                                         \
Q_SIGNALS:                                                                                         \
    void name##Changed(type name);                                                                 \
                                                                                                   \
private:                                                                                           \
    bool update_##name(const type &name)                                                           \
    {                                                                                              \
        using Self = std::remove_pointer_t<decltype(this)>;                                        \
        return PropertyAssign::assign(this, m_##name, name, &Self::name##Changed);                 \
    }                                                                                              \
    type m_##name{};
