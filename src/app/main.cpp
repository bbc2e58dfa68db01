#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QApplication app(argc, argv);

    // The main window arrives with the application core; until then the
    // program only proves that it builds and starts.
    QTextStream(stdout) << "Ombrelin built and started; the main window is not built yet.\n";
    return 0;
}
