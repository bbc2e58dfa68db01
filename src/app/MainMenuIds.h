#pragma once

#include <QObject>

/**
 * Holder of the menu entry identifiers, registered as the QML type
 * "MainMenuIds". Entries tell apart by the action their declaring QML
 * attaches, so every entry of the interface has the one value `Unkown`.
 */
class MainMenuIds : public QObject
{
    Q_OBJECT
public:
    /// Identifier of a menu entry.
    enum Type : int {
        Unkown = 0,
    };
    Q_ENUM(Type)
};
