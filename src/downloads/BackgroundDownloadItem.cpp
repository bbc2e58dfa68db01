/*
 * Holds the values of one queued download and turns its state and type into translated text. The
 * setters with a signal go through PropertyAssign::assign; the others compare and assign by hand,
 * and their return value is the only notice of a change. The values are independent of each other:
 * setting one never adjusts another, so callers must keep size, bytes, progress and state in step.
 */
#include "BackgroundDownloadItem.h"

#include "PropertyAssign.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstddef>

namespace {

// Indexed by ItemState.
const char *const stateTexts[] = {
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Idle"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Waiting"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Downloading"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Downloaded"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Failed"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Aborted"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Pausing"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Paused"),
};

// Indexed by DownloadType.
const char *const typeTexts[] = {
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Map"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Overlay"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Custom map"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Custom overlay"),
    QT_TRANSLATE_NOOP("BackgroundDownloadItem", "Map style"),
};

// Count comes from the array itself, so a table that grows needs no change here. The sign is
// tested before the cast, as -1 would become a huge unsigned number. With the eight state texts,
// index 7 gives "Paused", while 8 and -1 give null.
template <std::size_t Count>
const char *textAt(const char *const (&texts)[Count], int index)
{
    return index >= 0 && std::size_t(index) < Count ? texts[index] : nullptr;
}

} // namespace

// Takes the state and type as they come; the fields without a parameter start with their defaults
// and are filled through the setters.
BackgroundDownloadItem::BackgroundDownloadItem(const QString &url, const QString &targetFilename,
                                               qlonglong fileSize, qlonglong bytesDownloaded,
                                               ItemState itemState, DownloadType downloadType,
                                               qlonglong dbRowId, QObject *parent)
    : QObject(parent)
    , m_dbRowId(dbRowId)
    , m_url(url)
    , m_targetFilename(targetFilename)
    , m_fileSize(fileSize)
    , m_bytesDownloaded(bytesDownloaded)
    , m_itemState(itemState)
    , m_downloadType(downloadType)
{
}

QString BackgroundDownloadItem::getStateAsString() const
{
    return getStringForState(m_itemState);
}

QString BackgroundDownloadItem::getStringForState(int state) const
{
    const char *text = textAt(stateTexts, state);
    // tr() looks the text up in this class's context, the same one the tables name in
    // QT_TRANSLATE_NOOP; with another context the translation would not be found.
    return tr(text ? text : stateTexts[State_Idle]);
}

QString BackgroundDownloadItem::getTypeAsString() const
{
    // Unlike a state, an unknown type has no fallback text: 5, one past the last entry, gives an
    // empty string.
    const char *text = textAt(typeTexts, m_downloadType);
    return text ? tr(text) : QString();
}

bool BackgroundDownloadItem::isCustomItem() const
{
    return m_downloadType == Type_MapCustom || m_downloadType == Type_OverlayCustom;
}

bool BackgroundDownloadItem::update_dbRowId(qlonglong dbRowId)
{
    return PropertyAssign::assign(this, m_dbRowId, dbRowId,
                                  &BackgroundDownloadItem::dbRowIdChanged);
}

QString BackgroundDownloadItem::partialFilenameFor(const QString &target)
{
    if (target.isEmpty())
        return QString();
    const QFileInfo info(target);
    // "/maps/austria.map" becomes "/maps/.austria.map.part". Staying in the target's folder lets
    // the finished file take its name by a plain rename. A bare "austria.map" has the path "." and
    // gives "./.austria.map.part".
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

// partialFilename() is derived from this path, so a new target also changes where the partial file
// is looked for. A file already on disk is not moved here.
bool BackgroundDownloadItem::update_targetFilename(const QString &targetFilename)
{
    return PropertyAssign::assign(this, m_targetFilename, targetFilename,
                                  &BackgroundDownloadItem::targetFilenameChanged);
}

bool BackgroundDownloadItem::update_fileSize(qlonglong fileSize)
{
    return PropertyAssign::assign(this, m_fileSize, fileSize,
                                  &BackgroundDownloadItem::fileSizeChanged);
}

bool BackgroundDownloadItem::update_bytesDownloaded(qlonglong bytesDownloaded)
{
    return PropertyAssign::assign(this, m_bytesDownloaded, bytesDownloaded,
                                  &BackgroundDownloadItem::bytesDownloadedChanged);
}

bool BackgroundDownloadItem::update_itemState(ItemState itemState)
{
    // Accepts a change from any state to any other; the order of the states is up to the callers.
    return PropertyAssign::assign(this, m_itemState, itemState,
                                  &BackgroundDownloadItem::itemStateChanged);
}

// Not computed from fileSize and bytesDownloaded: the caller works out the fraction.
bool BackgroundDownloadItem::update_progress(float progress)
{
    return PropertyAssign::assign(this, m_progress, progress,
                                  &BackgroundDownloadItem::progressChanged);
}

bool BackgroundDownloadItem::update_failureReason(const QString &failureReason)
{
    return PropertyAssign::assign(this, m_failureReason, failureReason,
                                  &BackgroundDownloadItem::failureReasonChanged);
}

bool BackgroundDownloadItem::update_validator(const QString &validator)
{
    if (m_validator == validator)
        return false;
    m_validator = validator;
    return true;
}

bool BackgroundDownloadItem::update_sizeFromServer(bool sizeFromServer)
{
    // Says only where the size came from; fileSize itself is set separately.
    if (m_sizeFromServer == sizeFromServer)
        return false;
    m_sizeFromServer = sizeFromServer;
    return true;
}

bool BackgroundDownloadItem::update_libraryFile(const QString &libraryFile)
{
    if (m_libraryFile == libraryFile)
        return false;
    m_libraryFile = libraryFile;
    return true;
}

bool BackgroundDownloadItem::set_chosenName(const QString &chosenName)
{
    if (m_chosenName == chosenName)
        return false;
    m_chosenName = chosenName;
    return true;
}
