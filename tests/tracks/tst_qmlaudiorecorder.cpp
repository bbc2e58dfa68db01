#include "BusyMachine.h"
#include "NullSinkSoundServer.h"

#include <AudioRecorderBackend.h>
#include <QmlAudioRecorder.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The recorder in place of the platform's: it records what the test says.
class FakeBackend : public AudioRecorderBackend
{
public:
    bool available = true;
    /// record() does nothing at all, as Qt's recorder without a device.
    bool silent = false;

    /// Bytes written into the target file when a recording stops.
    QByteArray sound = QByteArrayLiteral("RIFF sound");
    int recordCalls = 0;
    QString lastError;

    bool isAvailable() const override { return available; }
    void setOutputLocation(const QUrl &location) override { m_location = location; }
    QUrl outputLocation() const override { return m_location; }
    void record() override
    {
        ++recordCalls;
        if (silent)
            return;
        setState(QMediaRecorder::RecordingState);
    }
    void stop() override
    {
        QFile file(m_location.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(sound);
        file.close();
        setState(QMediaRecorder::StoppedState);
    }
    QMediaRecorder::State state() const override { return m_state; }
    QString errorString() const override { return lastError; }

    void raise(QMediaRecorder::Error code, const QString &text)
    {
        lastError = text;
        Q_EMIT error(code);
    }

private:
    void setState(QMediaRecorder::State state)
    {
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    QUrl m_location;
    QMediaRecorder::State m_state = QMediaRecorder::StoppedState;
};

// A recorder on a fake backend, aimed at @p target, with spies on its outcomes.
struct FakeSession
{
    explicit FakeSession(const QString &target) { recorder.setTargetFilename(target); }
    FakeBackend *backend = new FakeBackend;
    QmlAudioRecorder recorder{backend};
    QSignalSpy errors{&recorder, &QmlAudioRecorder::recordingError};
    QSignalSpy finished{&recorder, &QmlAudioRecorder::recordingFinished};
};

// Sound notes: the recorder's states and errors, its failures without a
// microphone, and the real Qt recorder where this machine has no audio device.
class TestQmlAudioRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void oneRecording();
    void targetLosesOldContent();
    void repeatedErrorsReportedOnce_data();
    void repeatedErrorsReportedOnce();
    void noInputDevice();
    void silentRecorder();
    void emptyFileIsNoNote_data();
    void emptyFileIsNoNote();
    void realRecorderFailsWithinTheStartTimeout();
    void realRecordingOnNullSink();

private:
    QString target() const { return m_dir->filePath(QStringLiteral("audio_note.audio")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestQmlAudioRecorder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestQmlAudioRecorder::oneRecording()
{
    auto *backend = new FakeBackend;
    QmlAudioRecorder recorder(backend);
    recorder.setTargetFilename(target());
    QCOMPARE(recorder.getAudioFilename(), target());
    QSignalSpy changed(&recorder, &QmlAudioRecorder::recordingChanged);
    QSignalSpy finished(&recorder, &QmlAudioRecorder::recordingFinished);
    QSignalSpy errors(&recorder, &QmlAudioRecorder::recordingError);

    QVERIFY(!recorder.getRecording());
    recorder.toggleRecording();
    QVERIFY(recorder.getRecording());
    QVERIFY(recorder.property("recording").toBool());
    recorder.toggleRecording();
    QVERIFY(!recorder.getRecording());

    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), target());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(backend->recordCalls, 1);
}

void TestQmlAudioRecorder::targetLosesOldContent()
{
    QFile old(target());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier note");
    old.close();
    QmlAudioRecorder recorder(new FakeBackend);
    recorder.setTargetFilename(target());
    // Emptied at once, before anything is recorded; the name stays taken.
    QVERIFY(QFile::exists(target()));
    QCOMPARE(QFileInfo(target()).size(), 0);
}

void TestQmlAudioRecorder::repeatedErrorsReportedOnce_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("reported");
    QTest::newRow("same code twice") << QList<int>{QMediaRecorder::ResourceError, QMediaRecorder::ResourceError} << 1;
    QTest::newRow("a, b, a") << QList<int>{QMediaRecorder::ResourceError, QMediaRecorder::FormatError,
                                           QMediaRecorder::ResourceError}
                             << 3;
    QTest::newRow("no error is none") << QList<int>{QMediaRecorder::NoError} << 0;
}

void TestQmlAudioRecorder::repeatedErrorsReportedOnce()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, reported);
    auto *backend = new FakeBackend;
    QmlAudioRecorder recorder(backend);
    QSignalSpy errors(&recorder, &QmlAudioRecorder::recordingError);
    int previous = QMediaRecorder::NoError;
    for (const int code : codes) {
        if (code != previous)
            QTest::ignoreMessage(QtWarningMsg, "Audio recorder error: device lost");
        previous = code;
        backend->raise(QMediaRecorder::Error(code), QStringLiteral("device lost"));
    }
    QCOMPARE(errors.count(), reported);
    if (reported > 0)
        QCOMPARE(errors.first().first().toString(), QStringLiteral("device lost"));

    // A new recording reports its own failure even with the same code.
    recorder.setTargetFilename(target());
    recorder.toggleRecording();
    QTest::ignoreMessage(QtWarningMsg, "Audio recorder error: device lost");
    backend->raise(QMediaRecorder::ResourceError, QStringLiteral("device lost"));
    QCOMPARE(errors.count(), reported + 1);
}

void TestQmlAudioRecorder::noInputDevice()
{
    FakeSession session(target());
    session.backend->available = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no microphone"));
    session.recorder.toggleRecording();
    QCOMPARE(session.errors.count(), 1);
    QVERIFY(session.errors.first().first().toString().contains(QStringLiteral("microphone")));
    QCOMPARE(session.backend->recordCalls, 0);
    QCOMPARE(session.finished.count(), 0);
    QVERIFY(!session.recorder.getRecording());
}

void TestQmlAudioRecorder::silentRecorder()
{
    FakeSession session(target());
    session.backend->silent = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not start"));
    session.recorder.toggleRecording();
    QCOMPARE(session.errors.count(), 0);
    QVERIFY(session.errors.wait(BusyMachine::TimeoutMs));
    QCOMPARE(session.errors.count(), 1);
    QVERIFY(!session.recorder.getRecording());
    QCOMPARE(session.finished.count(), 0);
}

void TestQmlAudioRecorder::emptyFileIsNoNote_data()
{
    QTest::addColumn<QByteArray>("sound");
    QTest::addColumn<bool>("errorWhileRecording");
    QTest::newRow("nothing written") << QByteArray() << false;
    QTest::newRow("error while recording") << QByteArrayLiteral("RIFF half a note") << true;
}

void TestQmlAudioRecorder::emptyFileIsNoNote()
{
    QFETCH(QByteArray, sound);
    QFETCH(bool, errorWhileRecording);
    FakeSession session(target());
    session.backend->sound = sound;
    session.recorder.toggleRecording();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Audio recorder error: "));
    if (errorWhileRecording)
        session.backend->raise(QMediaRecorder::ResourceError, QStringLiteral("buffer overrun"));
    session.recorder.toggleRecording();
    QCOMPARE(session.finished.count(), 0);
    QCOMPARE(session.errors.count(), 1);
}

void TestQmlAudioRecorder::realRecorderFailsWithinTheStartTimeout()
{
    // This machine, like CI, has no audio device: whatever Qt's recorder does
    // (nothing, or an error), the user hears of it once the recorder's start
    // timeout has run. That time is waited for on the clock of the program's
    // own timer, then the event loop turns once more: however busy the
    // machine, the failure is there.
    qunsetenv("PULSE_SERVER");
    QmlAudioRecorder recorder;
    recorder.setTargetFilename(target());
    QSignalSpy errors(&recorder, &QmlAudioRecorder::recordingError);
    QSignalSpy finished(&recorder, &QmlAudioRecorder::recordingFinished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Audio recorder error: "));
    recorder.toggleRecording();
    // A coarse timer, as the recorder's is, may fire up to 5 % of its interval late.
    const QDeadlineTimer startTimeout(QmlAudioRecorder::startTimeoutMs + QmlAudioRecorder::startTimeoutMs / 20 + 1);
    while (errors.isEmpty() && !startTimeout.hasExpired())
        QTest::qWait(10);
    QCoreApplication::processEvents();
    QVERIFY2(!errors.isEmpty(), "no failure once the recorder's start timeout had run");
    qInfo("recordingError: %s", qPrintable(errors.first().first().toString()));
    if (recorder.getRecording())
        recorder.toggleRecording();
    // Time for a finished note that must not come.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
}

void TestQmlAudioRecorder::realRecordingOnNullSink()
{
    // Qt's audio layer meets its sound server once per process: this case
    // runs in a process of its own (tst_qmlaudiorecorder_pulse).
    if (qEnvironmentVariableIsEmpty("OMBRELIN_TEST_PULSE_SERVER"))
        QSKIP("runs as tst_qmlaudiorecorder_pulse");
    const QString discoverer = QStandardPaths::findExecutable(QStringLiteral("gst-discoverer-1.0"));
    if (discoverer.isEmpty())
        QSKIP("gst-discoverer-1.0 is not installed");
    NullSinkSoundServer server;
    const QString notRunning = server.start();
    if (!notRunning.isEmpty())
        QSKIP(qPrintable(notRunning));

    bool finishedOk = false;
    {
        QmlAudioRecorder recorder;
        recorder.setTargetFilename(target());
        QSignalSpy errors(&recorder, &QmlAudioRecorder::recordingError);
        QSignalSpy finished(&recorder, &QmlAudioRecorder::recordingFinished);
        recorder.toggleRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.getRecording() || errors.count() > 0, BusyMachine::TimeoutMs);
        if (errors.isEmpty()) {
            // The sound server takes a moment to deliver: 3 s leave at least 2 s of sound.
            QTest::qWait(3000);
            recorder.toggleRecording();
            QTRY_VERIFY_WITH_TIMEOUT(finished.count() + errors.count() > 0, BusyMachine::TimeoutMs);
        }
        if (!errors.isEmpty())
            qWarning("recording on the null sink failed: %s", qPrintable(errors.first().first().toString()));
        finishedOk = finished.count() == 1;
    }
    QVERIFY(finishedOk);

    // Stopped as soon as it says it records, while it may still be starting: the note holds what it heard.
    {
        const QString quick = m_dir->filePath(QStringLiteral("quick.audio"));
        QmlAudioRecorder recorder;
        recorder.setTargetFilename(quick);
        QSignalSpy errors(&recorder, &QmlAudioRecorder::recordingError);
        QSignalSpy finished(&recorder, &QmlAudioRecorder::recordingFinished);
        recorder.toggleRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.getRecording() || errors.count() > 0, BusyMachine::TimeoutMs);
        recorder.toggleRecording();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + errors.count() > 0, BusyMachine::TimeoutMs);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(finished.count(), 1);
        QVERIFY(QFileInfo(quick).size() > 0);
    }

    QProcess discover;
    discover.start(discoverer, {target()});
    QVERIFY(discover.waitForFinished(BusyMachine::TimeoutMs));
    const QString report = QString::fromLocal8Bit(discover.readAllStandardOutput());
    qInfo("%s", qPrintable(report));
    QCOMPARE(discover.exitCode(), 0);
    QVERIFY(report.contains(QStringLiteral("audio"), Qt::CaseInsensitive));
    QVERIFY(report.contains(QRegularExpression(QStringLiteral("Duration: 0:00:0[1-9]"))));
}

QTEST_GUILESS_MAIN(TestQmlAudioRecorder)
#include "tst_qmlaudiorecorder.moc"
