#pragma once

#include <QByteArray>
#include <QUrl>

/**
 * Bookmarks that let a sandboxed process reach a file or folder the user chose
 * again after a restart.
 *
 * Desktop Linux has no sandbox of that kind, so a bookmark here is our own
 * versioned record of the absolute path and its creation options. It keeps
 * the contract callers rely on: making one fails for a path that does not
 * exist, resolving fails for bytes that are not a bookmark of ours or that
 * name a file which is gone, and access needs no starting or stopping.
 */
namespace SecurityScopedBookmark {

/// Creation option: a bookmark with security scope.
constexpr unsigned CreationWithSecurityScope = 2048;
/// Resolution option: resolve without asking the user.
constexpr unsigned ResolutionWithoutUI = 256;
/// Resolution option: resolve a bookmark with security scope.
constexpr unsigned ResolutionWithSecurityScope = 1024;

/// The bookmark bytes for the local file @p fileUrl; empty when it does not exist.
QByteArray create(const QUrl &fileUrl, unsigned creationOptions);
/**
 * The file URL that @p bookmark names; invalid when the bytes are not a
 * bookmark, the file no longer exists, or @p resolutionOptions ask for a
 * security scope that the bookmark was made without.
 */
QUrl resolve(const QByteArray &bookmark, unsigned resolutionOptions);
/// Starts access to the resolved @p url; nothing to do here, so always true.
bool startAccessing(const QUrl &url);
/// Ends access started with startAccessing(); nothing to do here.
void stopAccessing(const QUrl &url);

} // namespace SecurityScopedBookmark
