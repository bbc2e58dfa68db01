// Runs the QML tests in qml_numbers/ on the shared reading and writing of
// typed numbers and its text field, in English and German notation.

#include "QuickTestSupport.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(tst_numbercomponents_qml, QuickTestSupport::InterfaceSetup)
