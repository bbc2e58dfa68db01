// Long operations, the progress overlay's cancel path, the message relay and
// the database tools.

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QDir>
#include <QFileDialog>

namespace {

QString proposedDatabaseFile(const GlobalSettings *settings)
{
    return settings->getAppRootPath() + QDir::separator() + QStringLiteral("main.sqlite");
}

} // namespace

void GlobalMapHandler::showMessagebox(const QString &message, const QString &title)
{
    Q_EMIT showGlobalMessageBox(message, title);
}

void GlobalMapHandler::showErrorMessage(const QString &message)
{
    Q_EMIT showGlobalMessageBox(message, GlobalLanguageHandler::getInstance()->errorTitle());
}

void GlobalMapHandler::requestToCancelCurrentOperation()
{
    m_longOperations.cancelCurrentOperation();
}

void GlobalMapHandler::vacuumDatabase()
{
    DatabaseManager *database = m_database;
    m_longOperations.run(
        tr("Compacting database..."), [database] { database->vacuumDatabase(); },
        [this] { Q_EMIT vacuumDatabaseFinished(); });
}

void GlobalMapHandler::exportDatabase()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, tr("Export database"),
                                                      proposedDatabaseFile(m_settings),
                                                      tr("Ombrelin database (*.sqlite)"));
    if (!path.isEmpty())
        exportDatabaseToFile(path);
}

void GlobalMapHandler::importDatabase()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, tr("Import database"),
                                                      proposedDatabaseFile(m_settings),
                                                      tr("Ombrelin database (*.sqlite)"));
    if (!path.isEmpty())
        importDatabaseFromFile(path);
}

void GlobalMapHandler::exportDatabaseToFile(const QString &targetPath)
{
    DatabaseManager *database = m_database;
    m_longOperations.run(
        tr("Exporting database..."), [database, targetPath] { return database->exportDatabase(targetPath); },
        [this](bool exported) {
            if (exported)
                Q_EMIT exportDatabaseFinished();
            else
                showErrorMessage(tr("Error while copying database file."));
        });
}

void GlobalMapHandler::importDatabaseFromFile(const QString &sourcePath)
{
    DatabaseManager *database = m_database;
    m_longOperations.run(
        tr("Importing database..."), [database, sourcePath] { return database->importDatabase(sourcePath); },
        [this](bool imported) {
            if (imported)
                Q_EMIT importDatabaseFinished();
            else
                showErrorMessage(tr("Error while importing database file."));
        });
}
