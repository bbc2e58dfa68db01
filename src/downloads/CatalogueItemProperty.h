#pragma once

#include <ReadOnlyProperty.h>

/**
 * Declares a property of a catalogue entry that QML reads and only the
 * catalogue readers write (see OMBRELIN_READONLY_PROPERTY).
 */
#define OMBRELIN_CATALOGUE_PROPERTY(type, name) OMBRELIN_READONLY_PROPERTY(type, name)
