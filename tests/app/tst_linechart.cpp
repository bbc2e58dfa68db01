// The window's line chart component under Qt Quick Test.
#include "QmlWarningGuard.h"
#include "QuickTestWaits.h"

#include <OmbrelinQmlResources.h>

#include <QApplication>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlWarningGuard::watch(engine);
        QuickTestWaits::publish(engine);
    }
};

int main(int argc, char **argv)
{
    // Qt Charts draws through the Graphics View framework, which needs a QApplication.
    QApplication application(argc, argv);
    initOmbrelinQmlResources();
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_linechart", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_linechart.moc"
