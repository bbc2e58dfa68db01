/*
 * Checks how a tile reply and its request queue depend on each other. Constructing a reply
 * registers it with the queue; its first answer, be it image data, an error or an abort, takes it
 * out again and emits finished once. The tests call the reply's slots directly, so results can be
 * compared without an event loop. Either side may be destroyed first: a reply still accepts its
 * answer without a queue, and a queue keeps an empty entry for a deleted reply until removeAll.
 */
#include "GenericGeoTiledMapReply.h"
#include "MapRequestQueue.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// QTest keeps the values of a data column in a QVariant, so the enum needs a metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QGeoTiledMapReply::Error)

namespace {

QGeoTileSpec spec(int x = 1, int y = 2, int zoom = 3)
{
    // QGeoTileSpec takes the zoom before x and y, unlike this helper: spec(2) is map 1, zoom 3, x
    // 2, y 2, version 7.
    return QGeoTileSpec(QStringLiteral("genericonlinemap"), 1, zoom, x, y, 7);
}

} // namespace

class TestGenericGeoTiledMapReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newReplyIsPendingInTheQueue();
    void answersLeaveTheQueueAndFinishOnce_data();
    void answersLeaveTheQueueAndFinishOnce();
    void finishedReplyKeepsItsOutcome();
    void replyOutlivesItsQueue();
    void queueCancelAllAbortsLivingUnfinishedReplies();
    void queueForgetsDeletedReplies();
};

void TestGenericGeoTiledMapReply::newReplyIsPendingInTheQueue()
{
    MapRequestQueue queue;
    GenericGeoTiledMapReply reply(&queue, spec());
    // No addItem was called: the constructor did the registering.
    QCOMPARE(queue.count(), 1);
    QVERIFY(!reply.isFinished());
    QCOMPARE(reply.mapImageFormat(), QStringLiteral("png"));
    QCOMPARE(reply.tileSpec(), spec());
    QCOMPARE(reply.error(), QGeoTiledMapReply::NoError);
}

void TestGenericGeoTiledMapReply::answersLeaveTheQueueAndFinishOnce_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QGeoTiledMapReply::Error>("error");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("image data") << "data" << QGeoTiledMapReply::NoError << QByteArray("\x89PNG tile");
    // A tile without an image is a valid answer, not an error; an abort ends in the same state.
    QTest::newRow("empty data") << "empty" << QGeoTiledMapReply::NoError << QByteArray();
    QTest::newRow("error") << "error" << QGeoTiledMapReply::UnknownError << QByteArray();
    QTest::newRow("abort") << "abort" << QGeoTiledMapReply::NoError << QByteArray();
}

void TestGenericGeoTiledMapReply::answersLeaveTheQueueAndFinishOnce()
{
    QFETCH(QString, answer);
    QFETCH(QGeoTiledMapReply::Error, error);
    QFETCH(QByteArray, data);

    MapRequestQueue queue;
    GenericGeoTiledMapReply reply(&queue, spec());
    // The spy has to be connected before the answer, because finished is emitted during the slot
    // call itself.
    QSignalSpy finished(&reply, &QGeoTiledMapReply::finished);
    if (answer == QLatin1String("data"))
        reply.slot_imageData(data);
    else if (answer == QLatin1String("empty"))
        reply.slot_imageData(QByteArray());
    else if (answer == QLatin1String("error"))
        reply.slot_error(QStringLiteral("Error while loading MBTiles tile."));
    else
        reply.abort();

    QCOMPARE(queue.count(), 0);
    QVERIFY(reply.isFinished());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply.error(), error);
    QCOMPARE(reply.errorString(), error == QGeoTiledMapReply::NoError
                                      ? QString() : QStringLiteral("Error while loading MBTiles tile."));
    QCOMPARE(reply.mapImageData(), data);
    QCOMPARE(reply.mapImageFormat(), QStringLiteral("png"));
}

void TestGenericGeoTiledMapReply::finishedReplyKeepsItsOutcome()
{
    // An answer that arrives after an abort (the worker was still busy) changes nothing.
    MapRequestQueue queue;
    GenericGeoTiledMapReply reply(&queue, spec());
    QSignalSpy finished(&reply, &QGeoTiledMapReply::finished);
    reply.abort();
    reply.slot_imageData("late");
    reply.slot_error(QStringLiteral("late"));
    reply.abort();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply.error(), QGeoTiledMapReply::NoError);
    QVERIFY(reply.mapImageData().isEmpty());
}

void TestGenericGeoTiledMapReply::replyOutlivesItsQueue()
{
    auto queue = std::make_unique<MapRequestQueue>();
    GenericGeoTiledMapReply reply(queue.get(), spec());
    queue.reset();
    // An answer makes the reply leave its queue, so here it has to notice that the queue is gone.
    reply.slot_imageData("tile");
    QVERIFY(reply.isFinished());
}

void TestGenericGeoTiledMapReply::queueCancelAllAbortsLivingUnfinishedReplies()
{
    MapRequestQueue queue;
    GenericGeoTiledMapReply pending(&queue, spec(1));
    GenericGeoTiledMapReply answered(&queue, spec(2));
    auto deleted = std::make_unique<GenericGeoTiledMapReply>(&queue, spec(3));
    answered.slot_imageData("tile");
    queue.addItem(&answered); // finished, but registered again
    // Three entries remain at this point: the pending reply, the answered one and an empty one.
    // cancelAll takes out just the first.
    deleted.reset();
    // Created after the reply's own finish, so a count of 0 shows that cancelAll emitted nothing
    // further for it.
    QSignalSpy answeredFinished(&answered, &QGeoTiledMapReply::finished);

    queue.cancelAll();
    QVERIFY(pending.isFinished());
    QCOMPARE(answeredFinished.count(), 0);
    QCOMPARE(answered.mapImageData(), QByteArray("tile"));
    // The aborted reply left; the finished one and the empty entry stay until removeAll.
    QCOMPARE(queue.count(), 2);
    queue.removeAll();
    QCOMPARE(queue.count(), 0);
}

void TestGenericGeoTiledMapReply::queueForgetsDeletedReplies()
{
    MapRequestQueue queue;
    {
        GenericGeoTiledMapReply first(&queue, spec(1));
        // The constructor has registered this reply already; adding it again must not make a
        // second entry.
        queue.addItem(&first);
        QCOMPARE(queue.count(), 1);
        GenericGeoTiledMapReply second(&queue, spec(2));
        QCOMPARE(queue.count(), 2);
        queue.removeItem(&second);
        QCOMPARE(queue.count(), 1);
    }
    // Both replies are destroyed by now. The second was removed explicitly, while the first left
    // its entry behind, which cancelAll must pass over.
    QCOMPARE(queue.count(), 1);
    queue.cancelAll();
    queue.removeAll();
    QCOMPARE(queue.count(), 0);
}

QTEST_GUILESS_MAIN(TestGenericGeoTiledMapReply)
#include "tst_genericgeotiledmapreply.moc"
