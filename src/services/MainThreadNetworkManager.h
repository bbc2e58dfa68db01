#pragma once

#include <QSharedPointer>

class QNetworkAccessManager;

/**
 * The one network access manager of the GUI thread.
 *
 * Tiles, providers, catalogues, downloads, polling and the update check all
 * send their requests through it, so that they share connections and the
 * replies arrive on the GUI thread. Nothing creates an instance of this class.
 */
class MainThreadNetworkManager
{
public:
    /**
     * The shared manager, created without parent on the first call and kept
     * until the process exits; never null. Takes no lock: call it, and use
     * the manager, on the GUI thread only.
     */
    static QNetworkAccessManager *getInstance();

private:
    MainThreadNetworkManager() = default;

    static QSharedPointer<QNetworkAccessManager> s_instance;
};
