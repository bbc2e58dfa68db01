// Files and numbers from outside input: only regular files are opened (a FIFO
// or a device never blocks the caller), wherever the engine opens a map, a
// theme or a symbol; and pixel conversions are defined for every double.

#include "BusyMachine.h"
#include "MFDisplayModel.h"
#include "MFExternalRenderTheme.h"
#include "MFMapFile.h"
#include "MFPixelUtils.h"
#include "MFRegularFile.h"
#include "MFXmlUtils.h"
#include "QMFGraphicFactory.h"
#include "QMFSvgBitmap.h"
#include "WarningRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

/** Every way the engine opens a file named by outside input; each answers whether it opened it. */
using Opener = std::function<bool(const QString &path)>;

} // namespace

// QtTest keeps table cells as QVariant, so the function type has to be known to the meta-type
// system before addColumn and QFETCH can carry it. The macro must stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Opener)

class TestMFOutsideFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void regularFilesOnly_data();
    void regularFilesOnly();
    void everyOpenerRefusesAtOnce_data();
    void everyOpenerRefusesAtOnce();
    void keepsTheFileName();

    void pixelConversions_data();
    void pixelConversions();

private:
    // The directory and all that initTestCase puts in it are deleted with the test object, so the
    // two paths below are valid only while it lives.
    QTemporaryDir dir;
    QString regular;
    QString fifo;
};

// QtTest runs this before the first test and runs no test if it fails, so the tests may rely on
// both paths.
void TestMFOutsideFiles::initTestCase()
{
    QVERIFY(dir.isValid());
    regular = dir.filePath(QStringLiteral("regular.svg"));
    QFile file(regular);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    file.close();
    // Nobody ever writes to it: reading it the plain way would wait for good.
    fifo = dir.filePath(QStringLiteral("fifo.svg"));
    // mkfifo takes the path in the file system's encoding and returns 0 on success. It fails if
    // the name exists, which a fresh temporary directory rules out.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
}

// REGULAR, FIFO and DIR are placeholders that regularFilesOnly swaps for real paths, so
// DIR/missing becomes a name inside the temporary directory that nothing creates. An empty error
// goes with a successful open.
void TestMFOutsideFiles::regularFilesOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("error");
    QTest::newRow("regular file") << QStringLiteral("REGULAR") << true << QString();
    QTest::newRow("FIFO") << QStringLiteral("FIFO") << false << QStringLiteral("not a regular file");
    QTest::newRow("directory") << QStringLiteral("DIR") << false << QStringLiteral("not a regular file");
    // This device can be opened and never reaches an end of file, so reading all of it would not
    // finish; it must be refused by its kind.
    QTest::newRow("character device") << QStringLiteral("/dev/zero") << false << QStringLiteral("not a regular file");
    QTest::newRow("missing") << QStringLiteral("DIR/missing") << false << QStringLiteral("No such file or directory");
    QTest::newRow("no name") << QString() << false << QStringLiteral("no file name");
}

void TestMFOutsideFiles::regularFilesOnly()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    QFETCH(QString, error);
    // QString::replace edits path in place and returns it, which is what lets the calls be
    // chained.
    path.replace(QStringLiteral("REGULAR"), regular).replace(QStringLiteral("FIFO"), fifo)
        .replace(QStringLiteral("DIR"), dir.path());
    QFile file(path);
    QString reason;
    // On success the reason must stay empty, as the row for the regular file expects; on failure
    // the text must match exactly.
    QCOMPARE(MFRegularFile::open(file, &reason), opens);
    QCOMPARE(file.isOpen(), opens);
    QCOMPARE(reason, error);
    // The check by name alone, for readers that open by name, says the same.
    QString checked;
    QCOMPARE(MFRegularFile::check(path, &checked), opens);
    QCOMPARE(checked, error);
}

// Each row wraps one entry point of the engine in a function that takes a path and returns whether
// something was opened. The second column is the warning a refusal must leave behind; an empty one
// skips the warning checks in everyOpenerRefusesAtOnce.
void TestMFOutsideFiles::everyOpenerRefusesAtOnce_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("warning");
    QTest::newRow("map file") << Opener([](const QString &path) {
        return MFMapFile(new QFile(path), QString()).openFile();
    }) << QStringLiteral("Error opening file for reading: ");
    QTest::newRow("theme file") << Opener([](const QString &path) {
        MFExternalRenderTheme theme(new QFile(path), nullptr);
        // The theme is asked for its stream and the stream for its state: a refusal shows here as
        // a device that is not open, not as a null pointer as in the symbol rows.
        return theme.getRenderThemeAsStream()->isOpen();
    }) << QStringLiteral("Error opening MFExternalRenderTheme::getRenderThemeAsStream");
    QTest::newRow("symbol source") << Opener([](const QString &path) {
        // The caller gets a raw pointer, which the scoped pointer deletes; null means refused. The
        // path is split because the function takes a directory and a name.
        QScopedPointer<QIODevice> device(
            MFXmlUtils::createInputStream(QFileInfo(path).path(), QFileInfo(path).fileName()));
        return !device.isNull();
    }) << QStringLiteral("resource is not a regular file: ");
    QTest::newRow("symbol bitmap") << Opener([](const QString &path) {
        return !MFXmlUtils::createBitmap(QSharedPointer<MFGraphicFactory>(new QMFGraphicFactory),
                                         QSharedPointer<MFDisplayModel>(new MFDisplayModel),
                                         QFileInfo(path).path(), QFileInfo(path).fileName(), 0, 0, 100)
                    .isNull();
    }) << QStringLiteral("resource is not a regular file: ");
    QTest::newRow("platform source") << Opener([](const QString &path) {
        QScopedPointer<QIODevice> device(
            QMFGraphicFactory().platformSpecificSources(QFileInfo(path).path(), QFileInfo(path).fileName()));
        return !device.isNull();
    }) << QString();
    QTest::newRow("SVG file") << Opener([](const QString &path) {
        return !QMFSvgBitmap::getImageFromFilename(path, 0, 1, 4, 4, 100).isNull();
    }) << QString();
}

// Runs one opener twice, first on the FIFO, where it must refuse quickly and with one warning,
// then on the regular file, where that warning must not appear.
void TestMFOutsideFiles::everyOpenerRefusesAtOnce()
{
    QFETCH(Opener, open);
    QFETCH(QString, warning);
    {
        // The inner block ends this recorder before the second one starts, so each count covers
        // one call of the opener.
        WarningRecorder recorder;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!open(fifo));
        // An opener that waits for a writer would hang in the line above; this limit catches one
        // that returns, but only after a long delay.
        QVERIFY(timer.elapsed() < BusyMachine::TimeoutMs);
        if (!warning.isEmpty())
            QCOMPARE(recorder.count(warning), 1);
    }
    // The same way opens a regular file; the map opener refuses it only as no map.
    WarningRecorder recorder;
    open(regular);
    if (!warning.isEmpty())
        QCOMPARE(recorder.count(warning), 0);
}

// Opening must leave the QFile usable as before: same name, and reading from the first byte, so
// the first four bytes are those written by initTestCase.
void TestMFOutsideFiles::keepsTheFileName()
{
    QFile file(regular);
    QVERIFY(MFRegularFile::open(file));
    QCOMPARE(file.fileName(), regular);
    QCOMPARE(file.readAll().left(4), QByteArray("<svg"));
    // An open file is left as it is.
    QString reason;
    QVERIFY(!MFRegularFile::open(file, &reason));
    QVERIFY(file.isOpen());
    QCOMPARE(reason, QStringLiteral("already open"));
}

// Truncation and floor differ only for negative fractions: -2.5 becomes -2 when cut towards zero
// and -3 when rounded down. The limit is symmetric, so results run from -max to max, and NaN
// becomes 0.
void TestMFOutsideFiles::pixelConversions_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("truncated");
    QTest::addColumn<int>("floored");
    const int max = MFPixelUtils::MAX_PIXELS;
    QTest::newRow("whole") << 12.0 << 12 << 12;
    QTest::newRow("positive fraction") << 2.5 << 2 << 2;
    QTest::newRow("negative fraction") << -2.5 << -2 << -3;
    QTest::newRow("NaN") << NaN << 0 << 0;
    QTest::newRow("infinity") << INF << max << max;
    QTest::newRow("minus infinity") << -INF << -max << -max;
    // 3e9 is above the largest 32-bit int, 2147483647, and casting such a double to int is
    // undefined in C++. The value has to be limited before the cast.
    QTest::newRow("beyond int") << 3e9 << max << max;
    QTest::newRow("below int") << -3e9 << -max << -max;
    QTest::newRow("at the limit") << double(max) << max << max;
}

void TestMFOutsideFiles::pixelConversions()
{
    QFETCH(double, value);
    QFETCH(int, truncated);
    QFETCH(int, floored);
    QCOMPARE(MFPixelUtils::truncate(value), truncated);
    QCOMPARE(MFPixelUtils::floor(value), floored);
}

// The class is declared in a .cpp file, so the generated moc code has to be included after it for
// the slots to be found and linked.
QTEST_MAIN(TestMFOutsideFiles)
#include "tst_mfoutsidefiles.moc"
