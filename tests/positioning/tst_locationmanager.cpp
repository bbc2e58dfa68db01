#include "AppTestSupport.h"

#include <LocationManager.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestLocationManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void withoutSourceNothingStarts_data();
    void withoutSourceNothingStarts();
    void stoppingWithoutSourceChangesNothing();

private:
    QTemporaryDir m_home;
};

void TestLocationManager::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

void TestLocationManager::withoutSourceNothingStarts_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("tracking") << false;
    QTest::newRow("recording") << true;
}

void TestLocationManager::withoutSourceNothingStarts()
{
    QFETCH(bool, recording);
    MapHandlerFixture fixture;
    LocationManager *manager = fixture.handler.getLocationManager();
    QSignalSpy trackingChanges(manager, &AbstractLocationManager::isTrackingChanged);
    QSignalSpy recordingChanges(manager, &AbstractLocationManager::isRecordingChanged);
    QSignalSpy errors(manager, &AbstractLocationManager::locationError);

    GpsTrack track;
    track.appendNewSegment();
    if (recording)
        manager->startRecording(&track);
    else
        manager->startTracking();

    QVERIFY(!manager->isTracking());
    QVERIFY(!manager->isRecording());
    QCOMPARE(trackingChanges.count(), 1);
    QCOMPARE(trackingChanges.first().first().toBool(), false);
    QCOMPARE(recordingChanges.count(), 1);
    QCOMPARE(recordingChanges.first().first().toBool(), false);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("No GPS source found or setup. Make sure that GPS is enabled and setup correctly."));
    QVERIFY(!manager->lastPosition().isValid());
    QCOMPARE(manager->heading(), 0);
}

void TestLocationManager::stoppingWithoutSourceChangesNothing()
{
    MapHandlerFixture fixture;
    LocationManager *manager = fixture.handler.getLocationManager();
    QSignalSpy trackingChanges(manager, &AbstractLocationManager::isTrackingChanged);
    QSignalSpy recordingChanges(manager, &AbstractLocationManager::isRecordingChanged);
    manager->stopTracking();
    manager->stopRecording();
    QCOMPARE(trackingChanges.count(), 0);
    QCOMPARE(recordingChanges.count(), 0);
}

QTEST_MAIN(TestLocationManager)
#include "tst_locationmanager.moc"
