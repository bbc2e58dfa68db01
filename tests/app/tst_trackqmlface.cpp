// The track tools as the QML window uses them: an import from the track
// manager's list whose opened path a map line can take, and a track drawn
// with three map presses and the check button, all called from QML.

#include "BusyMachine.h"
#include "QmlTypeRegistration.h"
#include "TrackManagerTestSupport.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

// What the main window does: it follows the list's opened tracks and drives
// the drawing tools with the shared drawing track.
const char windowSide[] = R"(
import QtQuick 2.12
import QtPositioning 5.12

Item {
    property var lastPath: []
    property string lastName: ""
    property var drawingTrack: null

    Connections {
        target: gpsTracks
        function onTrackLoaded(track, points, isRoute, fitToViewport) {
            lastName = track.name
            lastPath = points
        }
    }

    function importAndOpen(path) {
        gpsTracks.importTrack(path)
    }

    function drawThreePoints() {
        drawingTrack = gpsTracks.createTrackForDrawing()
        GlobalMapHandler.prepareForTrackDrawing(drawingTrack)
        GlobalMapHandler.addDrawingPointAtIndex(QtPositioning.coordinate(46.1, 7.1), drawingTrack, -1)
        GlobalMapHandler.addDrawingPointAtIndex(QtPositioning.coordinate(46.2, 7.2), drawingTrack, -1)
        GlobalMapHandler.addDrawingPointAtIndex(QtPositioning.coordinate(46.3, 7.3), drawingTrack, -1)
        var shown = drawingTrackPoints.count
        GlobalMapHandler.finishTrackDrawing(drawingTrack)
        return shown
    }
}
)";

} // namespace

// The C++ side only calls functions of the QML window and reads its properties back, so the
// conversions between QML and C++ are tested along with the track tools.
class TestTrackQmlFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void importedTrackOpensAsAPath();
    void threeMapPressesAndTheCheckButton();

private:
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
    // Declared after the fixture, so it is destroyed first; it was created by the fixture's
    // engine.
    std::unique_ptr<QObject> m_window;
};

void TestTrackQmlFace::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    // The types have to be registered before an engine loads QML that works with them.
    registerOmbrelinQmlTypes();
}

void TestTrackQmlFace::init()
{
    m_fixture = freshFixture();
    // The window refers to the handler by this name, so it is set before the component is created.
    // The context does not take ownership; the handler stays part of the fixture.
    m_fixture->engine.rootContext()->setContextProperty(QStringLiteral("GlobalMapHandler"), &m_fixture->handler);
    QQmlComponent component(&m_fixture->engine);
    // The source imports only installed modules, so it needs no base URL to resolve relative
    // files.
    component.setData(windowSide, QUrl());
    m_window.reset(component.create());
    // create() returns null when the source does not compile, and errorString() then tells why.
    QVERIFY2(m_window, qPrintable(component.errorString()));
}

void TestTrackQmlFace::cleanup()
{
    // The window goes first, while the engine that runs its bindings and connections still exists.
    m_window.reset();
    m_fixture.reset();
}

void TestTrackQmlFace::importedTrackOpensAsAPath()
{
    // Without this setting the import would not have to open the track, and the window's lastPath
    // could stay empty.
    GlobalSettings::getInstance()->set_openTrackAfterLoading(true);
    const QString file = m_home.filePath(QStringLiteral("walk.gpx"));
    // Serves only as the source of the file. Segments of three and two points make the five
    // expected in the path.
    const std::unique_ptr<GpsTrack> track(makeTrack(QStringLiteral("Walk"), 1000, {3, 2}));
    QVERIFY(writeGpx(file, track.get()));
    QSignalSpy finished(m_fixture->handler.getTrackManager(), &TrackManagerObject::trackImportFinished);
    // Functions written in QML take and return QVariant, so the argument has to be passed as one.
    QMetaObject::invokeMethod(m_window.get(), "importAndOpen", Q_ARG(QVariant, file));
    // wait() runs the event loop and counts only signals emitted while it waits, so the import has
    // to finish after the call above has returned.
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(m_window->property("lastName").toString(), QStringLiteral("Walk"));
    const QVariantList path = m_window->property("lastPath").toList();
    QCOMPARE(path.size(), 5);
    QCOMPARE(path.first().toMap().value(QStringLiteral("latitude")).toDouble(), 47.0);
    // The fifth point has index 4, hence 8.0 + 4 * 0.001.
    QCOMPARE(path.last().toMap().value(QStringLiteral("longitude")).toDouble(), 8.004);
}

void TestTrackQmlFace::threeMapPressesAndTheCheckButton()
{
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "drawThreePoints", Q_RETURN_ARG(QVariant, shown)));
    // The count was read in QML before the drawing was finished, while the three points were still
    // shown. Finishing empties that list, which is why it is 0 below.
    QCOMPARE(shown.toInt(), 3);
    auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
    QVERIFY(track && track->dbRowId() > 0);
    QCOMPARE(m_fixture->handler.getDrawingTrackPoints()->count(), 0);
    // Points drawn this quickly may share a time, so tp_id settles the order. The index -1 passed
    // with each press has to append, which keeps the rows in the order of the presses.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT tp_lat, tp_lon FROM TRACK_POINT JOIN TRACK_SEGMENT "
                                                      "USING (segment_id) WHERE track_id = %1 ORDER BY tp_time, tp_id")
                                           .arg(track->dbRowId())),
             (QStringList{"46.1|7.1", "46.2|7.2", "46.3|7.3"}));
}

QTEST_MAIN(TestTrackQmlFace)
#include "tst_trackqmlface.moc"
