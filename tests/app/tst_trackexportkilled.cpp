// The export of several big tracks is killed with SIGKILL while it writes:
// no file lies under a track's name but a whole one, and the next export
// into the folder writes the file that was cut short under its own name (no
// "_0"), removes what the killed writer left and replaces nothing.

#include "BusyMachine.h"
#include "SettingsTestSupport.h"
#include "TrackFileTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Big enough that writing one file takes a while even on a fast machine.
constexpr int PointsPerTrack = 200000;
const QStringList trackNames{QStringLiteral("Big1"), QStringLiteral("Big2"), QStringLiteral("Big3")};

/// Runs the runner with @p arguments to its end; its exit code, -1 when it did not end.
int runToEnd(const QStringList &arguments)
{
    QProcess runner;
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QStringLiteral(TRACK_EXPORT_RUNNER), arguments);
    if (!runner.waitForFinished(8 * BusyMachine::TimeoutMs) || runner.exitStatus() != QProcess::NormalExit)
        return -1;
    return runner.exitCode();
}

/// Starts the runner's export into @p folder and waits until the export runs.
bool startExport(QProcess &runner, const QString &folder)
{
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QStringLiteral(TRACK_EXPORT_RUNNER), {QStringLiteral("export"), folder});
    if (!runner.waitForStarted(BusyMachine::TimeoutMs))
        return false;
    while (!runner.canReadLine()) {
        if (!runner.waitForReadyRead(2 * BusyMachine::TimeoutMs))
            return false;
    }
    return runner.readLine().trimmed() == "exporting";
}

QStringList visibleFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList hiddenFiles(const QString &folder)
{
    QStringList hidden = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : visibleFiles(folder))
        hidden.removeOne(name);
    return hidden;
}

/// Whether the export into @p folder writes a file after the first one, past its first megabyte.
bool writesItsSecondFile(const QString &folder)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time); // newest first
    return files.size() >= 2 && files.first().size() > 1000000;
}

/// Whether @p path is a whole export of one of the tracks: it reads and holds all points.
bool isWholeExport(const QString &path)
{
    const TrackFileTestSupport::Loaded loaded = TrackFileTestSupport::loadFile(path);
    if (!loaded.track) {
        qWarning("%s does not read: %s", qPrintable(path), qPrintable(loaded.error));
        return false;
    }
    return TrackFileTestSupport::allPoints(*loaded.track).size() == PointsPerTrack
        && trackNames.contains(loaded.track->name());
}

} // namespace

class TestTrackExportKilled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedExportLeavesOnlyWholeFiles();

private:
    QTemporaryDir m_home;
};

void TestTrackExportKilled::initTestCase()
{
    // The runner inherits the isolated folders.
    QVERIFY(isolateUserFolders(m_home));
    QCOMPARE(runToEnd(QStringList{QStringLiteral("store"), QString::number(PointsPerTrack)} + trackNames), 0);
}

void TestTrackExportKilled::killedExportLeavesOnlyWholeFiles()
{
    QTemporaryDir out;
    const QString folder = out.path();

    QProcess first;
    QVERIFY(startExport(first, folder));
    // Killed while it writes a file after the first one.
    QVERIFY2(QTest::qWaitFor([&] { return writesItsSecondFile(folder); }, 4 * BusyMachine::TimeoutMs),
             qPrintable(visibleFiles(folder).join(QLatin1Char(','))));
    first.kill(); // SIGKILL: no handler, no teardown
    QVERIFY(first.waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    const QStringList afterKill = visibleFiles(folder);
    QVERIFY2(afterKill.size() < trackNames.size(), qPrintable(afterKill.join(QLatin1Char(','))));
    for (const QString &name : afterKill)
        QVERIFY2(isWholeExport(QDir(folder).filePath(name)), qPrintable(name));
    QCOMPARE(hiddenFiles(folder).size(), 1); // what the killed writer was writing, under no track's name

    // The next export: every track whole, the cut one under its own name,
    // the whole ones left as they were beside new copies.
    QProcess second;
    QVERIFY(startExport(second, folder));
    QVERIFY(second.waitForFinished(8 * BusyMachine::TimeoutMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.readAll().trimmed(), QByteArray("ok"));

    QStringList expected;
    for (const QString &track : trackNames) {
        expected << track + QStringLiteral(".gpx");
        if (afterKill.contains(track + QStringLiteral(".gpx")))
            expected << track + QStringLiteral("_0.gpx");
    }
    expected.sort();
    QCOMPARE(visibleFiles(folder), expected);
    for (const QString &name : expected)
        QVERIFY2(isWholeExport(QDir(folder).filePath(name)), qPrintable(name));
    QCOMPARE(hiddenFiles(folder), QStringList());
}

QTEST_GUILESS_MAIN(TestTrackExportKilled)
#include "tst_trackexportkilled.moc"
