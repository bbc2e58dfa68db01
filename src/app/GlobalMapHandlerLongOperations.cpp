// Long operations, the progress overlay's cancel path, the message relay and
// the database tools.

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QDir>
#include <QFileDialog>

namespace {

/// The database file the user picks in a dialog titled @p caption, offered
/// in the application's root folder; empty when the dialog is cancelled.
QString askForDatabaseFile(const GlobalSettings *settings, QFileDialog::AcceptMode mode,
                           const QString &caption)
{
    const QString proposed = settings->getAppRootPath() + QDir::separator() + QStringLiteral("main.sqlite");
    const QString filter = GlobalMapHandler::tr("Ombrelin database (*.sqlite)");
    return mode == QFileDialog::AcceptSave
        ? QFileDialog::getSaveFileName(nullptr, caption, proposed, filter)
        : QFileDialog::getOpenFileName(nullptr, caption, proposed, filter);
}

/**
 * Runs the whole-file @p tool of the database as the long operation @p work:
 * @p finished follows its success, the error message @p failure its failure.
 */
template <class Tool>
void runFileTool(GlobalMapHandler *handler, const NamedWork &work, Tool tool,
                 void (GlobalMapHandler::*finished)(), const QString &failure)
{
    DatabaseManager *database = handler->getDatabaseManager();
    handler->longOperations().run(
        work, [database, tool] { return tool(database); },
        [handler, finished, failure](bool succeeded) {
            if (succeeded)
                Q_EMIT(handler->*finished)();
            else
                handler->showMessagebox(failure, GlobalLanguageHandler::getInstance()->errorTitle());
        });
}

} // namespace

void GlobalMapHandler::showMessagebox(const QString &message, const QString &title)
{
    Q_EMIT showGlobalMessageBox(message, title);
}

void GlobalMapHandler::requestToCancelCurrentOperation()
{
    m_longOperations.cancelCurrentOperation();
}

int GlobalMapHandler::beginProgress(const QString &text)
{
    // The window's own wait, in its words: no job does it, so the end never names it.
    return m_longOperations.begin(NamedWork::asWritten(text));
}

void GlobalMapHandler::endProgress(int operation)
{
    m_longOperations.end(operation);
}

void GlobalMapHandler::vacuumDatabase()
{
    runFileTool(
        this, NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Compacting database...")),
        [](DatabaseManager *database) { return database->vacuumDatabase(); }, &GlobalMapHandler::vacuumDatabaseFinished,
        GlobalLanguageHandler::refusedWriteMessage(tr("The database was not compacted.")));
}

void GlobalMapHandler::exportDatabase()
{
    const QString path = askForDatabaseFile(m_settings, QFileDialog::AcceptSave, tr("Export database"));
    if (!path.isEmpty())
        exportDatabaseToFile(path);
}

void GlobalMapHandler::importDatabase()
{
    const QString path = askForDatabaseFile(m_settings, QFileDialog::AcceptOpen, tr("Import database"));
    if (!path.isEmpty())
        importDatabaseFromFile(path);
}

void GlobalMapHandler::exportDatabaseToFile(const QString &targetPath)
{
    runFileTool(
        this, NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Exporting database...")),
        [targetPath](DatabaseManager *database) { return database->exportDatabase(targetPath); },
        &GlobalMapHandler::exportDatabaseFinished, tr("Error while copying database file."));
}

void GlobalMapHandler::importDatabaseFromFile(const QString &sourcePath)
{
    runFileTool(
        this, NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Importing database...")),
        [sourcePath](DatabaseManager *database) { return database->importDatabase(sourcePath); },
        &GlobalMapHandler::importDatabaseFinished, tr("Error while importing database file."));
}
