// Runs the QML tests in qml_routing/ on the route options of the routing
// providers, with a real MapQuest provider whose properties they write.

#include "QuickTestSupport.h"

#include <MapQuestRoutingProvider.h>

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QuickTestSupport::prepareInterface(m_home);
        // Made once the application exists: it takes the network manager.
        m_mapQuest = std::make_unique<MapQuestRoutingProvider>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QuickTestSupport::prepareEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("mapQuest"), m_mapQuest.get());
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<MapQuestRoutingProvider> m_mapQuest;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_routingcomponents_qml, Setup)

#include "tst_routingcomponents_qml.moc"
