// Runs the QML tests in qml_numbers/ on the shared reading and writing of
// typed numbers and its text field, in English and German notation.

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

QUICK_TEST_MAIN_WITH_SETUP(tst_numbercomponents_qml, Setup)

#include "tst_numbercomponents_qml.moc"
