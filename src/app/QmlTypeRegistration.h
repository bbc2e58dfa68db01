#pragma once

/**
 * Registers the program's types with the QML module eu.ombrelin 1.0, in the
 * order of one table: the creatable types first, then the uncreatable ones
 * (which QML may use on objects handed to it but not instantiate), and with
 * the meta-type system the value and pointer types that the map handler's
 * invokables exchange with QML. Called before every load of the main window.
 */
void registerOmbrelinQmlTypes();
