/*
 * Creates the shared manager on first use and returns the same object on later calls.
 */
#include "MainThreadNetworkManager.h"

#include <QNetworkAccessManager>

QSharedPointer<QNetworkAccessManager> MainThreadNetworkManager::s_instance;

QNetworkAccessManager *MainThreadNetworkManager::getInstance()
{
    if (!s_instance)
        s_instance.reset(new QNetworkAccessManager());
    return s_instance.data();
}
