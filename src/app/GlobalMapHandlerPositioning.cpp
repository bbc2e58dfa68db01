// The position manager's side of the map handler.

#include "GlobalMapHandler.h"

#include <GlobalLanguageHandler.h>

void GlobalMapHandler::locationError(const QString &message)
{
    Q_EMIT showGlobalMessageBox(message, GlobalLanguageHandler::getInstance()->errorTitle());
}
