#pragma once

#include <QString>
#include <QStringList>

/**
 * Files and links handed to the program on its command line, by a file
 * manager or a desktop's link handler, or by a second start of the program
 * that passes them on to the running one.
 */
namespace CommandLineRequests {

/**
 * The requests of @p arguments (the program's arguments without Qt's own and
 * without the program name) in a form another process can carry out: links
 * (a text with a URL scheme that names no file) as they are, trimmed; every
 * other text as an absolute path, relative ones taken from
 * @p workingDirectory. Empty texts are dropped.
 */
QStringList normalised(const QStringList &arguments, const QString &workingDirectory);

/**
 * Posts each request through GlobalMapHandler::addGlobalEvent(), in order:
 * a link as an ExternalRequestEvent::RequestType_Url, a path as the request
 * its file needs (GlobalMapHandler::processFileBasedOnType()). Before an
 * interface is ready they wait for it.
 */
void post(const QStringList &requests);

} // namespace CommandLineRequests
