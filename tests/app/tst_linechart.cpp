// The window's line chart component under Qt Quick Test.
#include <OmbrelinQmlResources.h>

#include <QApplication>
#include <QtQuickTest>

int main(int argc, char **argv)
{
    // Qt Charts draws through the Graphics View framework, which needs a QApplication.
    QApplication application(argc, argv);
    initOmbrelinQmlResources();
    return quick_test_main(argc, argv, "tst_linechart", QUICK_TEST_SOURCE_DIR);
}
