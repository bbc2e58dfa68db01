/*
 * Starts the dump tool as a separate process and judges it from outside, by its exit code and by
 * what it prints to standard output and standard error. The successful cases look for blocks of
 * text in the whole output, so a change of layout, number format or line order within a block
 * fails them, while the order of the blocks stays unchecked. The failing cases expect an empty
 * standard output.
 */
#include "BusyMachine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The trackfile-dump tool on the fixtures and on a broken file.
class TestTrackFileDump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tracksAndRoutes();
    void geocaches();
    void failures_data();
    void failures();

private:
    /// Runs the tool; returns its standard output, its error output in
    /// @p errors and its exit code in @p exitCode.
    QString run(const QStringList &arguments, int *exitCode, QString *errors = nullptr)
    {
        // A tool that doesn't start or doesn't finish in time leaves exitCode untouched, so
        // callers must preset it to a value they don't expect. A crash is reported as −1, since
        // exitCode() means nothing then.
        QProcess process;
        process.start(QStringLiteral(TRACKFILE_DUMP), arguments);
        if (!process.waitForFinished(BusyMachine::TimeoutMs))
            return QString();
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // The error output is read when the caller asked for it; both channels are decoded as
        // UTF-8.
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

void TestTrackFileDump::tracksAndRoutes()
{
    int exitCode = -1;
    const QString output = run({QStringLiteral(OMBRELIN_TEST_DATA_DIR "/tracks-and-routes.gpx")},
                               &exitCode);
    QCOMPARE(exitCode, 0);
    const QStringList expected = {
        QStringLiteral("track \"Alpine weekend\"\n"),
        QStringLiteral("description \"Two days, two routes\"\n"),
        QStringLiteral("time 2024-06-01T07:15:00.000Z\n"),
        QStringLiteral("segments 5, points 15, waypoints 3\n"),
        QStringLiteral("segment 1 \"Day one\" \"\", 4 points\n"
                       "  46.5581,7.97945 ele 2061.3 time 2024-06-01T07:15:00.000Z\n"
                       "  46.55921,7.97512 ele 2075.25 time 2024-06-01T07:16:30.124Z\n"),
        QStringLiteral("  46.56033,7.97124 ele 2090 time 2024-06-01T07:17:46.000Z\n"),
        QStringLiteral("segment 5 \"Untimed\" \"\", 2 points\n"
                       "  46.6863,7.8632 ele 566 time 1970-01-01T00:00:01.000Z\n"),
        QStringLiteral("waypoint 1 46.5581,7.97945 ele 2061.3 time 2024-06-01T07:15:00.000Z\n"
                       "  name \"Kleine Scheidegg\", category -1, url \"\"\n"
                       "  description \"Station & restaurant\"\n"),
    };
    for (const QString &part : expected)
        QVERIFY2(output.contains(part), qPrintable(part + QStringLiteral("\nnot in\n") + output));
}

void TestTrackFileDump::geocaches()
{
    int exitCode = -1;
    const QString output = run({QStringLiteral(OMBRELIN_TEST_DATA_DIR "/geocache.gpx")}, &exitCode);
    QCOMPARE(exitCode, 0);
    // Line breaks inside a text are printed as a backslash and an n, hence the double backslashes
    // here: each quoted text stays on one line of the dump. The blocks also cover a cache with
    // details, an archived one and a waypoint without altitude, which is listed as 0.
    const QStringList expected = {
        QStringLiteral("waypoint 1 47.381234,8.541234 ele 0 time 2010-05-01T07:00:00.000Z\n"
                       "  name \"GC1ABCD\", category 0, url \"https://example.org/geocache/GC1ABCD\"\n"
                       "  description \"Bridge cache by Owner Person, Traditional Cache (1.5/2)\\n"
                       "Look & find\\nSecond paragraph\\nwith a break\"\n"
                       "  geocache 123456, available yes, archived no\n"
                       "    name \"Bridge cache\", placed by \"Placer Person\", owner \"Owner Person\" (id 4242)\n"
                       "    type \"Traditional Cache\", container \"Small\", difficulty 1.5, terrain 2\n"
                       "    country \"Switzerland\", state \"Zürich\"\n"),
        QStringLiteral("    hints \"Under the rock\"\n"
                       "    attribute 13 inc 1 \"Available at all times\"\n"
                       "    attribute 6 inc 0 \"Recommended for kids\"\n"
                       "    attribute 32 inc 1 \"Bicycles\"\n"
                       "    log 1001 2011-06-01T17:00:00.250Z \"Found it\" by \"Finder One\" (id 77) \"TFTC\"\n"
                       "    log 1002 2011-06-02T00:00:00.000Z \"Didn't find it\" by \"Finder Two\" (id 78) \"No luck\"\n"),
        QStringLiteral("  geocache 987654, available no, archived yes\n"),
        QStringLiteral("waypoint 3 47.38,8.54 ele 0 time 2010-05-01T07:00:00.000Z\n"),
    };
    for (const QString &part : expected)
        QVERIFY2(output.contains(part), qPrintable(part + QStringLiteral("\nnot in\n") + output));
}

void TestTrackFileDump::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // written to a file; null for no file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("broken file")
        << QByteArray("<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\">\n</trkseg>") << 1
        << "Line 2, column 9: Opening and ending tag mismatch.";
    QTest::newRow("missing file") << QByteArray() << 1 << "";
}

void TestTrackFileDump::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.gpx"));
    if (!content.isNull()) {
        // The file closes at the end of this block, which writes out buffered data before the tool
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    int actual = -1;
    QString errors;
    const QString output = run({path}, &actual, &errors);
    QCOMPARE(actual, exitCode);
    QVERIFY(output.isEmpty());
    QVERIFY2(errors.contains(error), qPrintable(errors));

    // No argument at all is a wrong call and exits with 2, apart from the 1 for a file that can't
    // be read. The variable still holds 1 from the run above, so a tool that hangs here fails the
    // comparison as well.
    run({}, &actual);
    QCOMPARE(actual, 2);
}

// The tool runs in its own process and nothing here needs a window, so the test gets by with a
// core application and no display.
QTEST_GUILESS_MAIN(TestTrackFileDump)
#include "tst_trackfiledump.moc"
