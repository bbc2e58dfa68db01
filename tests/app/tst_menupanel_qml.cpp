// Runs the QML tests in qml/ on the menu panel of the interface, with the
// module's types and the settings and colour style that the panel reads.

#include "QuickTestSupport.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(tst_menupanel_qml, QuickTestSupport::InterfaceSetup)
