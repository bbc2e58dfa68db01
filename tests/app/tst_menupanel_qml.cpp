// Runs the QML tests in qml/ on the menu panel of the interface, with the
// module's types and the settings and colour style that the panel reads.

#include "QuickTestSupport.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { QuickTestSupport::prepareInterface(m_home); }
    void qmlEngineAvailable(QQmlEngine *engine) { QuickTestSupport::prepareEngine(engine); }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_menupanel_qml, Setup)

#include "tst_menupanel_qml.moc"
