#pragma once

#include "BusyMachine.h"

#include "GenericGeoTiledMapReply.h"
#include "MapRequestQueue.h"

#include <MapFileObject.h>
#include <MapStyleObject.h>

#include <QList>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

/**
 * Drives a tile provider thread the way the fetcher will: replies made and
 * registered in one request queue, handed over as jobs, answered on the test's
 * (GUI) thread.
 */
class ReplyFactory
{
public:
    /// A pending reply for tile (@p x, @p y, @p zoom) of @p version, owned by the factory.
    GenericGeoTiledMapReply *make(int x, int y, int zoom, int version)
    {
        auto *reply = new GenericGeoTiledMapReply(&queue, QGeoTileSpec(QStringLiteral("genericonlinemap"), 1, zoom, x, y,
                                                                       version));
        replies.append(reply);
        return reply;
    }

    /// Waits until every reply still alive has finished; false after @p timeout milliseconds.
    bool waitAllFinished(int timeout = BusyMachine::TimeoutMs) const
    {
        return QTest::qWaitFor([this] { return unfinished() == 0; }, timeout);
    }

    /// The replies still alive that have not finished.
    int unfinished() const
    {
        int count = 0;
        for (const QPointer<GenericGeoTiledMapReply> &reply : replies)
            count += reply && !reply->isFinished() ? 1 : 0;
        return count;
    }

    ~ReplyFactory()
    {
        for (const QPointer<GenericGeoTiledMapReply> &reply : qAsConst(replies))
            delete reply.data();
    }

    MapRequestQueue queue;
    QList<QPointer<GenericGeoTiledMapReply>> replies;
};

/// What a finished reply carries.
enum class Outcome { Pending, Data, NoData, Error };

/// The outcome's name, for a failed comparison to say what it found.
inline char *toString(Outcome outcome)
{
    static const char *const names[] = {"Pending", "Data", "NoData", "Error"};
    return qstrdup(names[int(outcome)]);
}

inline Outcome outcomeOf(const GenericGeoTiledMapReply *reply)
{
    if (!reply->isFinished())
        return Outcome::Pending;
    if (reply->error() != QGeoTiledMapReply::NoError)
        return Outcome::Error;
    return reply->mapImageData().isEmpty() ? Outcome::NoData : Outcome::Data;
}

/// A map record of an offline map file at @p path.
inline std::unique_ptr<MapFileObject> offlineMap(MapFileObject::MapType type, const QString &path, qlonglong id = -1)
{
    auto map = std::make_unique<MapFileObject>(id, type);
    map->set_mapFilePath(path);
    return map;
}
