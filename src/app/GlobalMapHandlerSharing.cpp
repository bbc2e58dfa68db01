// Pictures of the map and positions handed to other programs.

#include "GlobalMapHandler.h"

#include "ImageFileWriter.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>

namespace {

/// One limit for the test and the message, in mebibytes.
constexpr qint64 emailSizeLimitMiB = 20;

} // namespace

QQuickItem *GlobalMapHandler::mapRootItem() const
{
    // Tested before constFirst(), which must not be called on an empty list; the list is empty
    // until the engine has loaded its interface.
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return m_engine->rootObjects().constFirst()->findChild<QQuickItem *>(QStringLiteral("mapRoot"));
}

// Starts a grab that finishes later and calls whenReady, which has to fetch the picture with
// takePendingGrab. Only one grab is pending at a time, and a new one replaces it. On false no
// signal will follow, so a caller that waits must end its wait itself.
bool GlobalMapHandler::grabMapRoot(void (GlobalMapHandler::*whenReady)())
{
    QQuickItem *mapRoot = mapRootItem();
    if (!mapRoot)
        return false;
    if (m_pendingGrab) {
        // The grab it replaces answers nobody: the 3D view's wait for it ends.
        disconnect(m_pendingGrab.data(), nullptr, this, nullptr);
        m_longOperations.end(m_grabFor3DMap);
    }
    // The member keeps the result alive until it is ready; if the last shared pointer went, the
    // grab result would be destroyed and its signal never come.
    m_pendingGrab = mapRoot->grabToImage();
    if (!m_pendingGrab)
        return false;
    connect(m_pendingGrab.data(), &QQuickItemGrabResult::ready, this, whenReady);
    return true;
}

QSharedPointer<QQuickItemGrabResult> GlobalMapHandler::takePendingGrab()
{
    // The member is emptied in the same step, so a second call gets null and the next grab finds
    // nothing to replace.
    const QSharedPointer<QQuickItemGrabResult> grab = std::exchange(m_pendingGrab, nullptr);
    if (grab)
        disconnect(grab.data(), &QQuickItemGrabResult::ready, this, nullptr);
    return grab;
}

void GlobalMapHandler::takeScreenshot()
{
    grabMapRoot(&GlobalMapHandler::screenshotCaptureReady);
}

void GlobalMapHandler::takeScreenshotFor3DMap()
{
    if (m_longOperations.isRunning(m_grabFor3DMap))
        return;
    const LongOperationRunner::Operation grab = m_longOperations.begin(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Loading image...")));
    // Without a picture the page would wait under the indicator for good.
    const bool started = grabMapRoot(&GlobalMapHandler::screenshotFor3DMapCaptureReady);
    // Set only after grabMapRoot, which ends the operation in this member when it replaces a
    // pending grab. Set earlier, the operation just begun would be the one ended.
    m_grabFor3DMap = grab;
    if (!started)
        screenshotFor3DMapCaptureReady();
}

void GlobalMapHandler::screenshotFor3DMapCaptureReady()
{
    m_longOperations.end(m_grabFor3DMap);
    const QSharedPointer<QQuickItemGrabResult> grab = takePendingGrab();
    if (!grab || grab->image().isNull()) {
        showError(tr("Error while starting 3D view."));
        return;
    }
    Q_EMIT screenshotFor3DMap(grab->image());
}

void GlobalMapHandler::screenshotCaptureReady()
{
    // Taken before the file dialog opens: the dialog runs an event loop in which another grab may
    // start, and the local pointer keeps this picture whatever happens to the member.
    const QSharedPointer<QQuickItemGrabResult> grab = takePendingGrab();
    if (!grab)
        return;
    const QString filename = QFileDialog::getSaveFileName(nullptr, tr("Save screenshot"),
                                                          m_settings->lastImageImportPath(),
                                                          tr("PNG (*.png);;JPEG (*.jpg);;All files (*.*)"));
    if (filename.isEmpty())
        return;
    QString error;
    if (!ImageFileWriter::write(grab->image(), filename, &error)) {
        qWarning().noquote() << "Error saving screenshot to" << filename << ':' << error;
        showError(tr("Error saving screenshot to %1: %2").arg(filename, error));
    }
}

void GlobalMapHandler::copyToClipboard(const QGeoCoordinate &coordinate) const
{
    // Six significant digits, not six decimals: 48.137154 and 11.576124 become "48.1372,11.5761".
    // QString::number writes a point in every locale, so the comma can only be the separator.
    QGuiApplication::clipboard()->setText(QStringLiteral("%1,%2").arg(QString::number(coordinate.latitude(), 'g', 6),
                                                                      QString::number(coordinate.longitude(), 'g', 6)));
}

void GlobalMapHandler::openFileIn(const QString &filepath) const
{
    Q_UNUSED(filepath)
}

void GlobalMapHandler::emailFile(const QString &filepath)
{
    // The limit is 20 * 1024 * 1024 = 20971520 bytes, and a file of exactly that size passes. A
    // file that does not exist has size 0 and passes as well.
    if (QFileInfo(filepath).size() > emailSizeLimitMiB * 1024 * 1024)
        showError(tr("The file is too big for sending by email. The maximum file size is %1MB.")
                      .arg(emailSizeLimitMiB));
}

QString GlobalMapHandler::getFilenameFromUrl(const QString &url) const
{
    // Percent codes are decoded, so a last part "a%20b.map" gives "a b.map". A URL that ends in a
    // slash gives an empty name.
    return QUrl(url, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
}

QString GlobalMapHandler::validateFilename(const QString &filename) const
{
    return GlobalUtils::makeFilenameValid(filename);
}
