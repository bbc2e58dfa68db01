#include "MainAppObject.h"

#include "EndClock.h"
#include "GlobalMapHandler.h"
#include "KeyRepeatGuard.h"
#include "PopupPressGuard.h"
#include "SecondPressGuard.h"
#include "QmlTypeRegistration.h"
#include "StylePalette.h"

#include <GlobalAppStyle.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GroundSpeakCachePoint.h>
#include <MapInitializedEvent.h>
#include <MapUnitsHandler.h>
#include <OmbrelinQmlResources.h>

#include <QCoreApplication>
#include <QEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

MainAppObject::MainAppObject(QObject *parent)
    : QObject(parent)
{
    // Waypoint special fields hold geocache records; the database streams them.
    GroundSpeakCachePoint::registerMetaTypes();
    initOmbrelinQmlResources();
    m_settings = GlobalSettings::getInstance();
    m_languageHandler = GlobalLanguageHandler::getInstance();
}

MainAppObject::~MainAppObject()
{
    cleanUp();
    m_settings->saveSettings();
    delete m_settings;
    m_settings = nullptr;
}

void MainAppObject::requestAppReload()
{
    // The end of a lifetime turns the events while its last writes wait: a
    // rebuild asked for meanwhile comes once that lifetime has gone.
    if (m_ending) {
        requestAppReloadDelayed();
        return;
    }
    cleanUp();
    // The lifetime that ended used the time of its request; this one has none yet.
    EndClock::forget();

    m_engine = new QQmlApplicationEngine();
    m_unitsHandler = new MapUnitsHandler(m_settings);
    m_mapHandler = new GlobalMapHandler(m_settings, m_unitsHandler, m_engine);
    QCoreApplication::instance()->installEventFilter(m_mapHandler);
    connect(m_mapHandler, &GlobalMapHandler::requestAppReloadSignal, this,
            &MainAppObject::requestAppReloadDelayed);
    // Before background work that does not end may cut the teardown short.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_mapHandler, [this] {
        const QScopedValueRollback<bool> ending(m_ending, true);
        m_mapHandler->endWorkInProgress();
    });

    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("GlobalLanguageHandler"), m_languageHandler);
    context->setContextProperty(QStringLiteral("GlobalMapHandler"), m_mapHandler);
    context->setContextProperty(QStringLiteral("GlobalSettings"), m_settings);
    context->setContextProperty(QStringLiteral("MapUnitsHandler"), m_unitsHandler);
    context->setContextProperty(QStringLiteral("GlobalAppStyle"), m_settings->getPtrGlobalAppStyle());

    registerOmbrelinQmlTypes();
    m_engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    for (QObject *root : m_engine->rootObjects()) {
        if (auto *window = qobject_cast<QQuickWindow *>(root)) {
            // The end's time counts from the close, however long the end takes to begin.
            window->installEventFilter(this);
            new PopupPressGuard(window);
            new SecondPressGuard(window);
            // After the map handler's filter, which takes the Back key: the guard sees the keys first.
            new KeyRepeatGuard(window);
            // The controls of the window draw from its palette; it follows the colour style.
            auto *style = qobject_cast<GlobalAppStyle *>(m_settings->getPtrGlobalAppStyle());
            auto *palette = new StylePalette(style, window);
            // The pages are disabled while a long operation runs; the rows made meanwhile show enabled after it.
            connect(m_mapHandler, &GlobalMapHandler::showProgressIndicatorChanged, palette, [palette](bool shown) {
                if (!shown)
                    palette->renewStaleControls();
            });
        }
    }
}

bool MainAppObject::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close)
        EndClock::askedNow();
    return QObject::eventFilter(watched, event);
}

void MainAppObject::requestAppReloadDelayed()
{
    QTimer::singleShot(100, this, &MainAppObject::requestAppReload);
}

void MainAppObject::showMessage(const QString &message)
{
    if (m_mapHandler)
        m_mapHandler->showMessagebox(message, m_languageHandler->successTitle());
}

void MainAppObject::showError(const QString &message)
{
    if (m_mapHandler)
        m_mapHandler->showMessagebox(message, m_languageHandler->errorTitle());
}

bool MainAppObject::earlierRunKeptWork() const
{
    return m_mapHandler && m_mapHandler->earlierRunKeptWork();
}

void MainAppObject::cleanUp()
{
    const QScopedValueRollback<bool> ending(m_ending, true);
    m_settings->saveSettings();
    if (m_mapHandler) {
        // The work under way is finished or named first, within the end's time, as at the program's end.
        m_mapHandler->endWorkInProgress();
        // The jobs may use anything of the lifetime, the engine included.
        m_mapHandler->longOperations().waitForJobs();
        m_mapHandler->removeGlobalImageProvider();
    }
    delete m_engine;
    m_engine = nullptr;
    // The map engines went with the engine; announcements still queued would
    // hand the next handler dangling engines.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), MapInitializedEvent::type());
    if (m_mapHandler) {
        QCoreApplication::instance()->removeEventFilter(m_mapHandler);
        GlobalMapHandler::clearInitialized();
        delete m_mapHandler;
        m_mapHandler = nullptr;
    }
    delete m_unitsHandler;
    m_unitsHandler = nullptr;
}
