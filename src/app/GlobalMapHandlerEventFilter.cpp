// The application's event filter: map engines becoming layers, the Back and
// Escape keys, and requests from outside (files and links).

#include "GlobalMapHandler.h"

#include "ExternalRequestEvent.h"
#include "ExternalRequestRules.h"
#include "TrackManagerObject.h"

#include <MapInitializedEvent.h>
#include <QmlFileDownloaderHelper.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QtDebug>

#include <utility>

namespace {

/// How long a file link waits before its file is taken, so that the window is up.
constexpr int fileLinkDelayMs = 500;

} // namespace

bool GlobalMapHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == MapInitializedEvent::type()) {
        // No engine announces its removal: the layers hold their engines
        // weakly, and one that goes is simply no layer any more.
        registerMapEngine(static_cast<MapInitializedEvent *>(event)->getPtrMapEngine());
        event->accept();
        return true;
    }

    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Back && key->key() != Qt::Key_Escape)
            return false;
        // A file dialog in front keeps its keys: it runs inside the handler
        // of the page that opened it, and the window's Back would take that
        // page away under it.
        if (QApplication::activeModalWidget())
            return false;
        // A held key acts once.
        if (key->isAutoRepeat())
            return true;
        const QList<QObject *> roots = m_engine ? m_engine->rootObjects() : QList<QObject *>();
        if (!roots.isEmpty() && roots.first()) {
            QVariant consumed;
            QMetaObject::invokeMethod(roots.first(), "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, consumed));
            if (!consumed.toBool())
                return false;
        }
        event->accept();
        return true;
    }

    if (event->type() == ExternalRequestEvent::type()) {
        auto *request = static_cast<ExternalRequestEvent *>(event);
        // Each kind of request is carried out by the import it names.
        switch (request->getRequestType()) {
        case ExternalRequestEvent::RequestType_OfflineMap:
            openOfflineMapImport(request->getText());
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_OfflineOverlay:
            openOfflineOverlayImport(request->getText());
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_MapStyle:
            importMapStyle(request->getText());
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_Icon:
            importNewIconsInternal({request->getText()});
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_Track:
            importHandedOverTrack(request->getText());
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_Image:
            openImagePickerInternal(request->getText());
            event->accept();
            return false;
        case ExternalRequestEvent::RequestType_Url:
            importFromUrl(request->getText());
            event->accept();
            return false;
        default:
            return false;
        }
    }

    return QObject::eventFilter(watched, event);
}

void GlobalMapHandler::importHandedOverTrack(const QString &path)
{
    // The requests of files handed over together are all posted before the
    // first of them is taken: the import that this queues after them takes
    // them all, as one import with one message.
    if (m_handedOverTracks.isEmpty())
        QMetaObject::invokeMethod(this, &GlobalMapHandler::importHandedOverTracks, Qt::QueuedConnection);
    m_handedOverTracks << path;
}

void GlobalMapHandler::importHandedOverTracks()
{
    // The end may have taken them in already; an import without files would ask for them.
    if (!m_handedOverTracks.isEmpty())
        m_trackManager->importTracks(std::exchange(m_handedOverTracks, {}));
}

void GlobalMapHandler::takeInHandedOverFiles()
{
    // Before the interface was ready they wait in the queue of a later handler.
    if (!isInitiallized())
        return;
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ExternalRequestEvent::type());
    importHandedOverTracks();
}

void GlobalMapHandler::processFileBasedOnType(const QString &path)
{
    const QFileInfo file(path);
    // A missing file counts as empty; its import reports it.
    const std::optional<ExternalRequestEvent::RequestType> type =
        ExternalRequestRules::requestTypeForFile(file.suffix(), file.exists() ? file.size() : 0);
    if (type)
        addGlobalEvent(new ExternalRequestEvent(*type, path));
}

void GlobalMapHandler::importFromUrl(const QString &link)
{
    using ExternalRequestRules::LinkAction;
    const LinkAction action = ExternalRequestRules::actionForLink(link);
    switch (action.kind) {
    case LinkAction::OpenFile: {
        const QString path = action.localPath;
        QTimer::singleShot(fileLinkDelayMs, this, [path] { processFileBasedOnType(path); });
        return;
    }
    case LinkAction::Download: {
        QmlFileDownloaderHelper *helper = createFileDownloaderHelper();
        helper->downloadFile(action.address, QString(), action.downloadType);
        helper->deleteLater();
        Q_EMIT externalDownloadAdded(action.downloadType, action.address);
        return;
    }
    case LinkAction::Refused:
        qWarning().noquote() << "Refusing a link without a local file or a valid web address:" << link.trimmed();
        return;
    case LinkAction::UnknownScheme:
        qWarning().noquote() << QStringLiteral("Unkown scheme: ") + link;
        return;
    }
}

bool GlobalMapHandler::setDropUrls(const QList<QUrl> &urls)
{
    m_dropUrls = urls;
    for (const QUrl &url : urls) {
        if (ExternalRequestRules::isDroppableFile(url.toLocalFile()))
            return true;
    }
    m_dropUrls.clear();
    return false;
}

void GlobalMapHandler::processDroppedUrls()
{
    // The drop may mix files: the first one that can be dropped is taken.
    for (const QUrl &url : qAsConst(m_dropUrls)) {
        const QString path = url.toLocalFile();
        if (ExternalRequestRules::isDroppableFile(path)) {
            processFileBasedOnType(path);
            break;
        }
    }
    m_dropUrls.clear();
}
