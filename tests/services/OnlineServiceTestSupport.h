#pragma once

#include "LoopbackHttpServer.h"

#include <GlobalSettings.h>
#include <InteractiveRequests.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

/**
 * The loopback server with the routes every failure test of the search and
 * routing providers uses, and the settings pointing the providers at it.
 *
 * Routes: "/" prefixes are left free for the test's own answers; the
 * failures live under "/fail/…" and are reached by pointing a service's
 * address setting at base("/fail/<kind>").
 */
struct OnlineServiceServer
{
    LoopbackHttpServer server;

    bool start()
    {
        if (!server.start())
            return false;
        // A short timeout, so that the hanging server is given up quickly.
        InteractiveRequests::setTransferTimeout(1500);
        return true;
    }

    /// The base address of the server, to be put into an address setting.
    QString base(const QString &prefix = QString()) const { return server.url(prefix).toString(); }
};

/// The failures of a server, by name: each has to end in exactly one answer with a message.
struct ServerFailure
{
    const char *name;
    LoopbackHttpServer::Response response;
    /// Stop the server instead: the connection is refused.
    bool refuse = false;
};

inline QList<ServerFailure> serverFailures()
{
    using Response = LoopbackHttpServer::Response;
    Response hang = Response::withBody("application/json", "[]");
    hang.delayMs = 5000;
    Response cut = Response::withBody("application/json", QByteArray(2000, ' ') + "[]");
    cut.cutAfter = 100;
    return {
        {"refused", Response(), true},
        {"403", Response::withBody("text/plain", "no", 403)},
        {"404", Response::withBody("text/plain", "no", 404)},
        {"500", Response::withBody("text/plain", "no", 500)},
        {"hang", hang},
        {"cut body", cut},
        {"not JSON", Response::withBody("text/html", "<html>busy</html>")},
    };
}

Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

/// A reply beyond a service's body limit, by name: announced, or only found out while it arrives.
struct OversizedReply
{
    const char *name;
    LoopbackHttpServer::Response response;
};

/**
 * Replies of @p limit + 1 MiB bytes, which would read as the JSON document
 * @p document (padded with blanks) if nothing stopped them: with a
 * Content-Length, without one, and gzip-coded so that 256 MiB inflate from a
 * few hundred kilobytes.
 */
inline QList<OversizedReply> oversizedReplies(qint64 limit, const QByteArray &document)
{
    using Response = LoopbackHttpServer::Response;
    const QByteArray body = QByteArray(int(limit + 1024 * 1024), ' ') + document;
    Response withLength = Response::withBody("application/json", body);
    Response withoutLength = withLength;
    withoutLength.sendContentLength = false;
    return {
        {"announced length", withLength},
        {"no length", withoutLength},
        {"gzip bomb", Response::gzipped("application/json", document, 256 * 1024 * 1024)},
    };
}
