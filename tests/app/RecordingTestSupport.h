#pragma once

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "MainWindowTestSupport.h"

#include <QHostAddress>
#include <QString>
#include <QTcpSocket>
#include <QTest>

// A recording fed over HTTP to the program's own position server (a walk due
// north), and what the database file holds of it, read with sqlite3.
namespace RecordingTestSupport {

/**
 * Settings of a window that records from its own position server on a free
 * port, taking every position it is sent: no remembered map, menus that stay,
 * a new track recording at once without its page first. Returns the port, 0
 * when there is none free.
 */
inline quint16 recordFromServer(GlobalSettings *settings)
{
    const quint16 port = MainWindowTestSupport::freePositionPort();
    settings->set_lastMapId(-1);
    settings->set_fadeOutMainMenus(false);
    settings->set_showMetadataPageOnCreateNewTrack(false);
    MainWindowTestSupport::takePositionsFromServer(settings, port);
    return port;
}

/// The request path of the @p step-th position of the walk: 0.001° (about 111 m) and 60 s a step.
inline QString positionPath(int step)
{
    return QStringLiteral("/?lat=%1&lon=16.37&ts=%2").arg(48.2 + step * 0.001, 0, 'f', 6).arg(1700000000 + step * 60);
}

/**
 * Sends the @p step-th position to the server on @p port, on a connection of
 * its own that is never sent again (as an HTTP client library may when a
 * connection ends); whether the answer, which ends the connection, says "ok".
 */
inline bool sendPosition(quint16 port, int step)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(QStringLiteral("GET %1 HTTP/1.1\r\n\r\n").arg(positionPath(step)).toLatin1());
    if (!QTest::qWaitFor([&socket] { return socket.state() == QAbstractSocket::UnconnectedState; },
                         BusyMachine::TimeoutMs))
        return false;
    return socket.readAll().endsWith("{\"result\":\"ok\"}");
}

/// The single number that @p sql gives on the database file @p database.
inline int count(const QString &database, const QString &sql)
{
    return DatabaseTestSupport::sqlite3Rows(database, sql).value(0).toInt();
}

/// The stored points of track @p trackId.
inline int storedPoints(const QString &database, qint64 trackId)
{
    return count(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                          "WHERE track_id = %1")
                               .arg(trackId));
}

/// The stored segments of track @p trackId.
inline int segmentRows(const QString &database, qint64 trackId)
{
    return count(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT WHERE track_id = %1").arg(trackId));
}

} // namespace RecordingTestSupport
