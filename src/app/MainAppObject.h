#pragma once

#include <QObject>

class GlobalLanguageHandler;
class GlobalMapHandler;
class GlobalSettings;
class MapUnitsHandler;
class QQmlApplicationEngine;

/**
 * Owns one lifetime of the QML interface at a time: the QML engine, the
 * units handler and the map handler, built by requestAppReload() and torn
 * down again before the next lifetime and when the process ends.
 *
 * The settings singleton lives across lifetimes and is deleted last, by the
 * destructor. Everything runs on the GUI thread; the teardown runs only from
 * main() or from the reload timer, never from inside a QML call.
 */
class MainAppObject : public QObject
{
    Q_OBJECT

public:
    /// Registers the stream operators of the stored geocache records and
    /// loads the settings; builds no interface yet.
    explicit MainAppObject(QObject *parent = nullptr);
    /// Ends the current lifetime (the map handler stores the unsaved tracks
    /// of its lifetime there), saves the settings and deletes them.
    ~MainAppObject() override;

    /// Shows @p message in the window of the current lifetime, as its own messages show.
    void showMessage(const QString &message);
    /// Shows @p message in the interface, titled as a failure.
    void showError(const QString &message);
    /// Whether the start found work that earlier runs kept because the database refused it.
    bool earlierRunKeptWork() const;

public Q_SLOTS:
    /**
     * Ends the current lifetime, if any, and builds a new one: the engine,
     * the units handler and the map handler (which opens the database and
     * publishes its objects), the handler as application event filter, the
     * context properties, the QML types of eu.ombrelin 1.0 and the main
     * window "qrc:/qml/main.qml". When the event loop ends, the handler ends
     * the user's work in progress (a recording, a drawing) at once, before
     * the program waits for anything. Asked for while a lifetime ends (its
     * last writes turn the events), the rebuild comes 100 ms later.
     */
    void requestAppReload();
    /// requestAppReload() 100 ms later, from the event loop; every call starts its own timer.
    void requestAppReloadDelayed();

protected:
    /// Notes the close of the main window: the end's time counts from it (EndClock).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /**
     * Ends the current lifetime, in this order: saves the settings, waits
     * for the map handler's jobs, lets the overlay sources forget the image
     * provider, deletes the engine (and with it the window), removes the
     * event filter, makes requests wait for the next interface, and deletes
     * the map handler (which ends the recording and the drawing as their
     * own controls do and stores its unsaved tracks) and the units handler.
     * Nothing of the old lifetime is left when the next one begins.
     */
    void cleanUp();

    QQmlApplicationEngine *m_engine = nullptr;
    GlobalSettings *m_settings = nullptr;
    MapUnitsHandler *m_unitsHandler = nullptr;
    GlobalMapHandler *m_mapHandler = nullptr;
    GlobalLanguageHandler *m_languageHandler = nullptr;
    /// A lifetime is ending: its last writes may turn the events meanwhile.
    bool m_ending = false;
};
