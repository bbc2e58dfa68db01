// A file written whole: nothing lies under its name until it is complete,
// the written file itself takes the name, a failed or given-up write leaves
// nothing, an existing file is replaced only when asked, and the temporaries
// of writers that ended without a commit are removed, while those of live
// writers stay.

#include "BusyMachine.h"
#include "FifoFile.h"
#include "TestFiles.h"

#include <WholeFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestFiles::writeFile;

/// Everything in @p folder, hidden files included, sorted.
QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

/// The name of a temporary of @p pid, else like those this process writes.
QString temporaryOf(qint64 pid, const QString &ownTemporary, const QString &random = QStringLiteral("0123456789abcdef"))
{
    // .ombrelin-PID-RANDOM-HOST.tmp
    const QString host = ownTemporary.section(QLatin1Char('-'), 3).chopped(4);
    return QStringLiteral(".ombrelin-%1-%2-%3.tmp").arg(pid).arg(random, host);
}

/// Which file the name @p path itself stands for (not the target of a link): its device and inode; zeros when none.
QPair<quint64, quint64> fileAt(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

/// The number of a process that has ended and been reaped.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted(BusyMachine::TimeoutMs))
        return -1;
    const qint64 pid = process.processId();
    process.waitForFinished(BusyMachine::TimeoutMs);
    return pid;
}

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingLiesUnderTheNameUntilTheCommit();
    void commitsNeverReplaceUnlessAsked_data();
    void commitsNeverReplaceUnlessAsked();
    void theWrittenFileItselfTakesTheName_data();
    void theWrittenFileItselfTakesTheName();
    void failedWriteLeavesNothing();
    void givenUpWriteLeavesNothing_data();
    void givenUpWriteLeavesNothing();
    void writerThatOpensByPathIsCommittedToo();
    void copiesWholeOrNotAtAll();
    void copyReadsNoFifo();
    void temporariesOfEndedWritersAreRemoved();
    void firstWriteIntoAFolderRemovesItsStaleTemporaries();
};

void TestWholeFile::nothingLiesUnderTheNameUntilTheCommit()
{
    QTemporaryDir dir;
    // Into a missing folder, nothing.
    WholeFile nowhere(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!nowhere.open(QIODevice::WriteOnly));
    QVERIFY(!nowhere.errorString().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    const QString folder = dir.path();
    WholeFile file(folder);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QVERIFY(file.write(QByteArray(300000, 'x')) == 300000);
    QVERIFY(file.flush());
    // Hidden and with a suffix no reader looks for.
    const QStringList during = everythingIn(folder);
    QCOMPARE(during.size(), 1);
    QVERIFY2(WholeFile::isTemporaryName(during.first()), qPrintable(during.first()));
    QVERIFY(during.first().startsWith(QLatin1Char('.')));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());

    QCOMPARE(file.commitToFreeName(QStringLiteral("Walk"), QStringLiteral("gpx")), folder + QStringLiteral("/Walk.gpx"));
    QCOMPARE(file.fileName(), folder + QStringLiteral("/Walk.gpx"));
    QCOMPARE(everythingIn(folder), QStringList{"Walk.gpx"});
    QCOMPARE(contentOf(folder + QStringLiteral("/Walk.gpx")), QByteArray(300000, 'x'));
    // It has the permissions of any new file, not those of a private temporary file.
    QVERIFY(writeFile(folder + QStringLiteral("/plain.txt"), "plain"));
    QCOMPARE(QFileInfo(folder + QStringLiteral("/Walk.gpx")).permissions(),
             QFileInfo(folder + QStringLiteral("/plain.txt")).permissions());
}

void TestWholeFile::commitsNeverReplaceUnlessAsked_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("old");
    QTest::newRow("to the name") << "commit" << QStringList{"a.txt"} << QByteArray("old");
    QTest::newRow("to a free name") << "free" << QStringList{"a.txt", "a_0.txt"} << QByteArray("old");
    QTest::newRow("replacing") << "replacing" << QStringList{"a.txt"} << QByteArray("new");
}

void TestWholeFile::commitsNeverReplaceUnlessAsked()
{
    QFETCH(QString, commit);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, old);
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(taken, "old"));
    {
        WholeFile file(dir.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new");
        if (commit == QLatin1String("commit")) {
            QVERIFY(!file.commit(taken));
            QVERIFY(file.errorString().contains(taken));
            // Still whole, and still its own to commit elsewhere: the object removes it.
            QCOMPARE(everythingIn(dir.path()).size(), 2);
        } else if (commit == QLatin1String("free")) {
            QCOMPARE(file.commitToFreeName(QStringLiteral("a"), QStringLiteral("txt")), dir.filePath(QStringLiteral("a_0.txt")));
            QCOMPARE(contentOf(dir.filePath(QStringLiteral("a_0.txt"))), QByteArray("new"));
        } else {
            QVERIFY(file.commitReplacing(taken));
        }
    }
    QCOMPARE(everythingIn(dir.path()), files);
    QCOMPARE(contentOf(taken), old);
}

void TestWholeFile::theWrittenFileItselfTakesTheName_data()
{
    QTest::addColumn<QString>("commit");
    QTest::newRow("to the name") << "commit";
    QTest::newRow("to a free name") << "free";
    QTest::newRow("replacing") << "replacing";
    QTest::newRow("replacing a link") << "link";
}

/**
 * A commit gives its name to the very file that was written under the
 * temporary one: a commit that wrote the bytes anew through the name would
 * leave a short file there when it is cut off, and would write into the
 * target of a link in the name's place, which instead is replaced.
 */
void TestWholeFile::theWrittenFileItselfTakesTheName()
{
    QFETCH(QString, commit);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.txt"));
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    if (commit == QLatin1String("link")) {
        QVERIFY(writeFile(linked, "the link's target"));
        QVERIFY(QFile::link(linked, name));
    }
    const QByteArray content(100000, 'x');
    WholeFile file(dir.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    const QPair<quint64, quint64> written = fileAt(file.fileName());
    QVERIFY(written.second != 0);
    QString path = name;
    bool committed = false;
    if (commit == QLatin1String("commit"))
        committed = file.commit(name);
    else if (commit == QLatin1String("free"))
        committed = !(path = file.commitToFreeName(QStringLiteral("a"), QStringLiteral("txt"))).isEmpty();
    else
        committed = file.commitReplacing(name);
    QVERIFY2(committed, qPrintable(file.errorString()));
    QVERIFY2(fileAt(path) == written, "the commit wrote the file anew through its final name");
    QCOMPARE(contentOf(path), content);
    if (commit == QLatin1String("link")) {
        QVERIFY(!QFileInfo(name).isSymLink());
        QCOMPARE(contentOf(linked), QByteArray("the link's target"));
    }
}

void TestWholeFile::failedWriteLeavesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("big.gpx"));
    QVERIFY(writeFile(target, "old"));
    // A disk that fills up: no file may grow beyond 4 KiB.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit small = unlimited;
    small.rlim_cur = 4096;
    bool committed = true;
    QString error;
    {
        WholeFile file(dir.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        file.write(QByteArray(100000, 'x'));
        committed = file.commitReplacing(target);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        error = file.errorString();
    }
    QVERIFY(!committed);
    QVERIFY(!error.isEmpty());
    QCOMPARE(everythingIn(dir.path()), QStringList{"big.gpx"});
    QCOMPARE(contentOf(target), QByteArray("old"));
}

void TestWholeFile::givenUpWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("discarded") << true;
    QTest::newRow("destroyed") << false;
}

void TestWholeFile::givenUpWriteLeavesNothing()
{
    QFETCH(bool, discard);
    QTemporaryDir dir;
    {
        WholeFile file(dir.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half");
        QCOMPARE(everythingIn(dir.path()).size(), 1);
        if (discard) {
            file.discard();
            QCOMPARE(everythingIn(dir.path()), QStringList());
            QVERIFY(file.commitToFreeName(QStringLiteral("late"), QStringLiteral("txt")).isEmpty());
        }
    }
    QCOMPARE(everythingIn(dir.path()), QStringList());
}

void TestWholeFile::writerThatOpensByPathIsCommittedToo()
{
    QTemporaryDir dir;
    WholeFile file(dir.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // As SQLite writes: by the name, with a journal beside it for a while.
    QVERIFY(writeFile(file.fileName(), "by path"));
    QVERIFY(writeFile(file.fileName() + QStringLiteral("-journal"), "journal"));
    QVERIFY(QFile::remove(file.fileName() + QStringLiteral("-journal")));
    QVERIFY(file.commit(dir.filePath(QStringLiteral("copy.sqlite"))));
    QCOMPARE(everythingIn(dir.path()), QStringList{"copy.sqlite"});
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("copy.sqlite"))), QByteArray("by path"));
}

void TestWholeFile::copiesWholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.map"));
    QByteArray content;
    for (int i = 0; i < 3000000; ++i)
        content += char(i * 7);
    QVERIFY(writeFile(source, content));
    // Into a folder made for it.
    const QString folder = dir.filePath(QStringLiteral("maps"));
    QCOMPARE(WholeFile::copyToFreeName(source, folder, QStringLiteral("alps"), QStringLiteral("map")),
             folder + QStringLiteral("/alps.map"));
    QCOMPARE(WholeFile::copyToFreeName(source, folder, QStringLiteral("alps"), QStringLiteral("map")),
             folder + QStringLiteral("/alps_0.map"));
    QCOMPARE(contentOf(folder + QStringLiteral("/alps_0.map")), content);

    QString error;
    QCOMPARE(WholeFile::copyToFreeName(dir.filePath(QStringLiteral("missing.map")), folder, QStringLiteral("gone"),
                                       QStringLiteral("map"), &error),
             QString());
    QVERIFY(!error.isEmpty());
    QCOMPARE(everythingIn(folder), (QStringList{"alps.map", "alps_0.map"}));
}

void TestWholeFile::copyReadsNoFifo()
{
    QTemporaryDir dir;
    const FifoFile fifo(dir.filePath(QStringLiteral("fifo.map")));
    QVERIFY(fifo.isValid());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(WholeFile::copyToFreeName(fifo.path(), dir.filePath(QStringLiteral("maps")), QStringLiteral("fifo"),
                                       QStringLiteral("map")),
             QString());
    QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(everythingIn(dir.filePath(QStringLiteral("maps"))), QStringList());
}

void TestWholeFile::temporariesOfEndedWritersAreRemoved()
{
    QTemporaryDir dir;
    WholeFile live(dir.path());
    QVERIFY(live.open(QIODevice::WriteOnly));
    const QString own = QFileInfo(live.fileName()).fileName();
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    const qint64 me = QCoreApplication::applicationPid();

    const QStringList stale{
        temporaryOf(ended, own),                                  // its writer was killed
        temporaryOf(ended, own) + QStringLiteral("-journal"),     // what SQLite wrote beside it
        temporaryOf(me, own, QStringLiteral("fedcba9876543210")), // of an earlier process of this number
    };
    const QStringList kept{
        own,                                                             // written now
        temporaryOf(1, own),                                             // its writer runs
        temporaryOf(ended, own).replace(QStringLiteral("0123456789abcdef-"),
                                        QStringLiteral("0123456789abcdef-othermachine")), // another machine's
        QStringLiteral(".ombrelin-notes.tmp"),                          // somebody's own file
        QStringLiteral("walk.gpx"),
    };
    for (const QString &name : stale + kept.mid(1))
        QVERIFY(writeFile(dir.filePath(name), "bytes"));

    QCOMPARE(WholeFile::removeStale(dir.path()), stale.size());
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(everythingIn(dir.path()), expected);
    QCOMPARE(WholeFile::removeStale(dir.path()), 0);
}

void TestWholeFile::firstWriteIntoAFolderRemovesItsStaleTemporaries()
{
    QTemporaryDir dir;
    QString own;
    {
        QTemporaryDir other;
        WholeFile probe(other.path());
        QVERIFY(probe.open(QIODevice::WriteOnly));
        own = QFileInfo(probe.fileName()).fileName();
    }
    const QString killed = temporaryOf(endedProcess(), own);
    QVERIFY(writeFile(dir.filePath(killed), "half a track"));

    WholeFile file(dir.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("whole");
    QVERIFY(!file.commitToFreeName(QStringLiteral("Walk"), QStringLiteral("gpx")).isEmpty());
    QCOMPARE(everythingIn(dir.path()), QStringList{"Walk.gpx"});
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
