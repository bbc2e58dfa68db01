/*
 * Turns command-line texts into requests in two steps: normalised() frees them from the working
 * directory, and post() then tells files from links by form alone. Since an absolute path counts
 * as a file and all else as a link, post() needs the output of normalised(): a relative path given
 * to it directly would go out as a link.
 */
#include "CommandLineRequests.h"

#include "ExternalRequestEvent.h"
#include "ExternalRequestRules.h"
#include "GlobalMapHandler.h"

#include <QDir>
#include <QFileInfo>

namespace CommandLineRequests {

namespace {

/// A path that names an existing file is a path, whatever it looks like.
bool isLinkIn(const QString &text, const QDir &workingDirectory)
{
    return ExternalRequestRules::isLink(text) && !QFileInfo::exists(workingDirectory.absoluteFilePath(text));
}

} // namespace

QStringList normalised(const QStringList &arguments, const QString &workingDirectory)
{
    const QDir directory(workingDirectory);
    QStringList requests;
    for (const QString &argument : arguments) {
        if (argument.trimmed().isEmpty())
            continue;
        // Only links are trimmed, because outer spaces can belong to a file name. From /home/u,
        // the path ../a.gpx becomes /home/a.gpx.
        requests << (isLinkIn(argument, directory) ? argument.trimmed()
                                                   : QDir::cleanPath(directory.absoluteFilePath(argument)));
    }
    return requests;
}

void post(const QStringList &requests)
{
    for (const QString &request : requests) {
        if (QDir::isAbsolutePath(request))
            GlobalMapHandler::processFileBasedOnType(request);
        else
            GlobalMapHandler::addGlobalEvent(new ExternalRequestEvent(ExternalRequestEvent::RequestType_Url, request));
    }
}

} // namespace CommandLineRequests
