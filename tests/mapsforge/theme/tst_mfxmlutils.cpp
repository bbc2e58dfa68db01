/*
 * Exercises the attribute parsers, colour reader, resource opener and bitmap creation of
 * MFXmlUtils, then the stream, folder and hash of MFExternalRenderTheme. initTestCase() first
 * builds a temporary theme folder with ordinary files, links, a FIFO, a directory and an oversized
 * file, and the later tests read from it. Warnings are part of the expected results: a
 * WarningRecorder collects them and the tests compare the whole list, so an extra message fails as
 * surely as a missing one. Bitmap tests swap in a factory that notes each request, which shows
 * which renderer was chosen, with which bytes and which hash.
 */
#include "CheckedCalls.h"
#include "MFDisplayModel.h"
#include "MFExternalRenderTheme.h"
#include "MFXmlRenderThemeMenuCallback.h"
#include "MFXmlUtils.h"
#include "QMFGraphicFactory.h"
#include "WarningRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

/** A Qt graphic factory that records the bitmap requests instead of decoding. */
class RecordingGraphicFactory : public QMFGraphicFactory
{
public:
    QSharedPointer<MFBitmap> createResourceBitmap(QIODevice *input, unsigned int hash) override
    {
        record(QStringLiteral("resource"), input, hash);
        return {};
    }
    QSharedPointer<MFBitmap> renderSvg(QIODevice *input, float scaleFactor, int width, int height, int percent,
                                       unsigned int hash) override
    {
        record(QStringLiteral("svg %1 %2 %3 %4").arg(scaleFactor).arg(width).arg(height).arg(percent), input, hash);
        return {};
    }
    // Noted like the bitmap requests, so a test that expects a single entry in calls also proves
    // that this hook was not consulted.
    QIODevice *platformSpecificSources(const QString &, const QString &) override
    {
        calls.append(QStringLiteral("platformSpecificSources"));
        return nullptr;
    }

    // calls grows with each request, while content and hash keep only the values of the latest
    // bitmap request. A test that needs a fresh state makes a new factory.
    QStringList calls;
    QByteArray content;
    unsigned int hash = 0;

private:
    // Reads the device to its end during the request, so the factory keeps a copy of the bytes and
    // never has to hold on to the device pointer.
    void record(const QString &call, QIODevice *input, unsigned int requestHash)
    {
        calls.append(call);
        content = input->readAll();
        hash = requestHash;
    }
};

// Chooses no categories. The external theme test needs it only for its address, to see that the
// theme hands back the callback it was given.
class NoCategories : public MFXmlRenderThemeMenuCallback
{
public:
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &) override { return {}; }
};

// QVERIFY leaves only the function it stands in, so a failure here would not stop the calling test
// by itself; the callers wrap the call in CHECKED. The file is closed when the function returns,
// so the bytes can then be read through another QFile.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Qt Test runs initTestCase() before the other slots, and runs each slot ending in _data before
// the slot it feeds.
class TestMFXmlUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parseBoolean_data();
    void parseBoolean();
    void parseNumbers_data();
    void parseNumbers();
    void colors_data();
    void colors();
    void attributeMessages();
    void getAttributeTakesFirstLocalName();
    void pathJoining();

    void createInputStream_data();
    void createInputStream();
    void createBitmapPicksRenderer_data();
    void createBitmapPicksRenderer();
    void createBitmapRefusesWhatItCannotRead();

    void externalThemeFolderAndStream();
    void externalThemeHashCode();
    void externalThemeUnopenableFileFailsAtFirstRead();

private:
    // The folder is removed with the test object. themeFolder is set in initTestCase() and has no
    // trailing slash, which the expected paths and hash texts rely on.
    QTemporaryDir tempDir;
    QString themeFolder;
};

void TestMFXmlUtils::initTestCase()
{
    // Registers the compiled-in resources by hand, which Qt requires when they are linked from a
    // static library.
    Q_INIT_RESOURCE(resources);
    QVERIFY(tempDir.isValid());
    const QDir root(tempDir.path());
    QVERIFY(root.mkpath("theme/symbols"));
    // A directory with an image's name, for the row that expects anything but a regular file to be
    // refused.
    QVERIFY(root.mkpath("theme/dir.png"));
    themeFolder = root.filePath("theme");

    // Lies beside the theme folder, not in it, so reaching it always means leaving the theme.
    CHECKED(writeFile(root.filePath("secret.txt"), "secret"));
    CHECKED(writeFile(root.filePath("theme/top.png"), "top"));
    CHECKED(writeFile(root.filePath("theme/symbols/a.svg"), "a.svg"));
    CHECKED(writeFile(root.filePath("theme/symbols/b.png"), "b.png"));
    CHECKED(writeFile(root.filePath("theme/symbol.SVG"), "upper"));
    // The link's own path lies inside the theme but its target does not, so comparing path texts
    // alone would let it through.
    QVERIFY(QFile::link(root.filePath("secret.txt"), root.filePath("theme/link.png")));
    // A relative link target is resolved from the link's directory, so this one leads to
    // theme/symbols/b.png and stays inside.
    QVERIFY(QFile::link("symbols/b.png", root.filePath("theme/inner.png")));
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
    // The type therefore has to be checked before the open, or the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("theme/fifo.png")).constData(), 0600), 0);
    QFile big(root.filePath("theme/big.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over the limit. resize() sets the length without any content having to be written.
    QVERIFY(big.resize(MFXmlUtils::MAX_RESOURCE_SIZE + 1));
}

void TestMFXmlUtils::parseBoolean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("true") << "true" << true;
    // The match is exact and case-sensitive: only "1" and "true" are true, and any other text is
    // false without being an error.
    QTest::newRow("TRUE") << "TRUE" << false;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absent") << QString() << false;
}

void TestMFXmlUtils::parseBoolean()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(MFXmlUtils::parseBoolean(text), value);
    // The QStringRef overload must agree with the QString one. The reference points into text, so
    // text has to outlive the call.
    QCOMPARE(MFXmlUtils::parseBoolean(QStringRef(&text)), value);
}

void TestMFXmlUtils::parseNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("byte") << "byte" << "12" << 12.0 << QStringList();
    // Only the low eight bits survive: 300 - 256 = 44.
    QTest::newRow("byte keeps low bits") << "byte" << "300" << 44.0 << QStringList();
    // A negative byte becomes 0 and is not cut to its low bits, which would give 253. Unlike the
    // int and float rows, it causes no warning.
    QTest::newRow("negative byte") << "byte" << "-3" << 0.0 << QStringList();
    QTest::newRow("unreadable byte") << "byte" << "x" << 0.0 << QStringList();
    QTest::newRow("integer") << "int" << "42" << 42.0 << QStringList();
    // A negative number is reported but still returned unchanged, so a caller must not take the
    // result to be non-negative.
    QTest::newRow("negative integer") << "int" << "-3" << -3.0
                                      << QStringList{"Attribute 'n' must not be negative: -3"};
    // The whole text has to be a number; the leading 4 is not salvaged.
    QTest::newRow("unreadable integer") << "int" << "4x" << 0.0 << QStringList();
    QTest::newRow("float") << "float" << "2.5" << 2.5 << QStringList();
    QTest::newRow("negative float") << "float" << "-1.5" << -1.5
                                    << QStringList{"Attribute 'n' must not be negative: -1.5"};
    QTest::newRow("unreadable float") << "float" << "abc" << 0.0 << QStringList();
}

void TestMFXmlUtils::parseNumbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QStringList, warnings);

    WarningRecorder recorder;
    // A double holds the values of all three kinds exactly, since 2.5 and -1.5 have exact binary
    // forms, so one column serves them all.
    double result = 0;
    if (kind == "byte")
        result = MFXmlUtils::parseNonNegativeByte("n", text);
    else if (kind == "int")
        result = MFXmlUtils::parseNonNegativeInteger("n", text);
    else
        result = MFXmlUtils::parseNonNegativeFloat("n", text);
    QCOMPARE(result, value);
    QCOMPARE(recorder.warnings(), warnings);
}

void TestMFXmlUtils::colors_data()
{
    QTest::addColumn<QString>("text");
    // -1 selects the overload without an alpha argument. Zero cannot play that part because it is
    // a real alpha, as the last row shows.
    QTest::addColumn<int>("alpha");
    QTest::addColumn<uint>("argb");
    QTest::newRow("alpha first") << "#80FF0000" << -1 << 0x80FF0000u;
    // Each digit is doubled, so F00 becomes FF0000, and the missing alpha becomes FF.
    QTest::newRow("short form") << "#F00" << -1 << 0xFFFF0000u;
    QTest::newRow("six digits") << "#00ff80" << -1 << 0xFF00FF80u;
    QTest::newRow("name") << "blue" << -1 << 0xFF0000FFu;
    QTest::newRow("transparent") << "transparent" << -1 << 0x00000000u;
    // Text that names no colour, and empty text too, gives opaque black without a warning.
    QTest::newRow("no colour") << "nonsense" << -1 << 0xFF000000u;
    QTest::newRow("empty") << "" << -1 << 0xFF000000u;
    // The given alpha replaces the one in the text and is not multiplied with it: 80 becomes 20.
    QTest::newRow("given alpha") << "#80FF0000" << 0x20 << 0x20FF0000u;
    QTest::newRow("given alpha zero") << "#F00" << 0 << 0x00FF0000u;
}

void TestMFXmlUtils::colors()
{
    QFETCH(QString, text);
    QFETCH(int, alpha);
    QFETCH(uint, argb);

    const QSharedPointer<MFGraphicFactory> factory(new QMFGraphicFactory);
    WarningRecorder recorder;
    const int color = alpha < 0 ? MFXmlUtils::getColor(factory, text) : MFXmlUtils::getColor(factory, text, alpha);
    // An alpha of 80 or more sets the sign bit of the int, so the comparison is made on unsigned
    // values.
    QCOMPARE(uint(color), argb);
    QVERIFY(recorder.warnings().isEmpty());
}

void TestMFXmlUtils::attributeMessages()
{
    WarningRecorder recorder;
    const QString value = "x";
    QVERIFY(MFXmlUtils::checkMandatoryAttribute("rule", "k", &value));
    QVERIFY(!MFXmlUtils::checkMandatoryAttribute("rule", "k", nullptr));
    // Despite its name this only writes a message, and the test carries on after it. The last
    // argument appears in brackets after "unknown attribute".
    MFXmlUtils::createXmlPullParserException("line", "colour", "red", 3);
    // Zero does not count as negative, so this adds nothing to the two messages expected below.
    QVERIFY(MFXmlUtils::checkForNegativeValue("r", 0));
    QCOMPARE(recorder.warnings(), (QStringList{"missing attribute 'k' for element: rule",
                                               "unknown attribute (3) in element 'line': colour=red"}));
}

void TestMFXmlUtils::getAttributeTakesFirstLocalName()
{
    // Both x:id and id have the local name "id". The namespace is ignored and the first in
    // document order wins.
    QXmlStreamReader reader("<e xmlns:x='urn:x' x:id='first' id='second' empty=''/>");
    while (!reader.isStartElement())
        reader.readNext();
    QCOMPARE(MFXmlUtils::getAttribute(reader.attributes(), "id"), QStringLiteral("first"));
    // Names are case-sensitive, and an absent attribute gives a null string. An attribute that is
    // present but empty gives an empty, non-null one, so callers can tell the two apart.
    QVERIFY(MFXmlUtils::getAttribute(reader.attributes(), "ID").isNull());
    const QString empty = MFXmlUtils::getAttribute(reader.attributes(), "empty");
    QVERIFY(empty.isEmpty() && !empty.isNull());
}

void TestMFXmlUtils::pathJoining()
{
    // getAbsoluteName() joins the two texts as they stand, whereas getFile() puts a slash between
    // them. Both return an absolute name untouched.
    QCOMPARE(MFXmlUtils::getAbsoluteName("/themes", "symbols/a.png"), QStringLiteral("/themessymbols/a.png"));
    QCOMPARE(MFXmlUtils::getAbsoluteName("/themes", "/abs/a.png"), QStringLiteral("/abs/a.png"));
    QCOMPARE(MFXmlUtils::getFile("/themes", "symbols/a.png"), QStringLiteral("/themes/symbols/a.png"));
    QCOMPARE(MFXmlUtils::getFile("/themes", "/abs/a.png"), QStringLiteral("/abs/a.png"));
}

void TestMFXmlUtils::createInputStream_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("src");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    // %THEME% and %ROOT% are placeholders which createInputStream() replaces with the real folders
    // in the prefix, source and warning.
    const QString theme = QStringLiteral("%THEME%");
    const QString resources = QStringLiteral(":/testtheme");
    // A null array marks a source that must be refused. The test asks isNull(), so a row for an
    // empty but accepted file would need "" instead.
    const QByteArray refused;

    // Accepted forms.
    QTest::newRow("relative") << theme << "symbols/a.svg" << QByteArray("a.svg") << QString();
    // A parent step is allowed as long as the resolved path stays inside the theme.
    QTest::newRow("relative with inner ..") << theme << "symbols/../top.png" << QByteArray("top") << QString();
    QTest::newRow("file: relative") << theme << "file:symbols/a.svg" << QByteArray("a.svg") << QString();
    // The leading slash stands for the theme folder here, so this opens symbols/a.svg within it.
    QTest::newRow("file: rooted at theme") << theme << "file:/symbols/a.svg" << QByteArray("a.svg") << QString();
    QTest::newRow("file: absolute inside") << theme << "file:%THEME%/top.png" << QByteArray("top") << QString();
    QTest::newRow("jar: relative") << theme << "jar:symbols/b.png" << QByteArray("b.png") << QString();
    QTest::newRow("jar: rooted") << theme << "jar:/symbols/b.png" << QByteArray("b.png") << QString();
    // The package path is dropped and only symbols/b.png is looked up in the theme.
    QTest::newRow("jar: package path") << theme << "jar:/org/mapsforge/android/maps/rendertheme/symbols/b.png"
                                       << QByteArray("b.png") << QString();
    QTest::newRow("link inside") << theme << "inner.png" << QByteArray("b.png") << QString();
    QTest::newRow("resource in built-in theme") << resources << ":/testtheme/symbols/r.svg"
                                                << QByteArray("resource r.svg") << QString();
    QTest::newRow("relative in built-in theme") << resources << "symbols/r.svg" << QByteArray("resource r.svg")
                                                << QString();

    // Missing files.
    QTest::newRow("missing relative") << theme << "none.png" << refused << "cannot open file: %THEME%/none.png";
    // The wording of the warning depends on the form of the source: plain, file: and jar: each
    // have their own.
    QTest::newRow("missing file:") << theme << "file:none.png" << refused << "file does not exist: %THEME%/none.png";
    QTest::newRow("missing jar:") << theme << "jar:none.png" << refused
                                  << "resource not found or opening error: %THEME%/none.png";
    QTest::newRow("missing resource") << resources << ":/testtheme/none.svg" << refused
                                      << "file does not exist: :/testtheme/none.svg";

    // Hostile sources.
    QTest::newRow("parent step") << theme << "../secret.txt" << refused
                                 << "resource outside the theme folder: %THEME%/../secret.txt";
    // Extra parent steps at the file system root stay at the root, so a generous number reaches
    // /etc from a temporary folder. The warning shows the path as joined, not as resolved.
    QTest::newRow("many parent steps") << theme << "../../../../../../../../../../etc/passwd" << refused
                                       << "resource outside the theme folder: %THEME%/../../../../../../../../../../etc/passwd";
    // Without a file: prefix an absolute path is still appended to the theme folder, so it is
    // merely a missing file there and not an outside one.
    QTest::newRow("absolute") << theme << "/etc/passwd" << refused << "cannot open file: %THEME%//etc/passwd";
    QTest::newRow("file: parent step") << theme << "file:../secret.txt" << refused
                                       << "resource outside the theme folder: %THEME%/../secret.txt";
    QTest::newRow("file: absolute outside") << theme << "file:%ROOT%/secret.txt" << refused
                                            << "resource outside the theme folder: %ROOT%/secret.txt";
    // Here the path after file: is taken as a real absolute path, unlike file:/symbols/a.svg
    // above, and is judged by where it lies.
    QTest::newRow("file: system file") << theme << "file:/etc/passwd" << refused
                                       << "resource outside the theme folder: /etc/passwd";
    // This is no regular file either, but the message shows that the folder check comes first.
    QTest::newRow("file: device") << theme << "file:/dev/zero" << refused
                                  << "resource outside the theme folder: /dev/zero";
    QTest::newRow("jar: parent step") << theme << "jar:../secret.txt" << refused
                                      << "resource outside the theme folder: %THEME%/../secret.txt";
    // The place the link leads to decides, not the place where the link lies.
    QTest::newRow("link outside") << theme << "link.png" << refused
                                  << "resource outside the theme folder: %THEME%/link.png";
    QTest::newRow("fifo") << theme << "fifo.png" << refused << "resource is not a regular file: %THEME%/fifo.png";
    QTest::newRow("directory") << theme << "dir.png" << refused << "resource is not a regular file: %THEME%/dir.png";
    QTest::newRow("too large") << theme << "big.png" << refused
                               << QStringLiteral("resource too large: %THEME%/big.png %1").arg(MFXmlUtils::MAX_RESOURCE_SIZE + 1);
    // A theme on disk cannot reach into the compiled-in resources, and the last row shows the same
    // barrier the other way round.
    QTest::newRow("resource from a file theme") << theme << ":/testtheme/symbols/r.svg" << refused
                                                << "resource outside the theme folder: :/testtheme/symbols/r.svg";
    QTest::newRow("other resource") << resources << ":/other/o.txt" << refused
                                    << "resource outside the theme folder: :/other/o.txt";
    QTest::newRow("file from built-in theme") << resources << "file:%ROOT%/secret.txt" << refused
                                              << "resource outside the theme folder: %ROOT%/secret.txt";
}

void TestMFXmlUtils::createInputStream()
{
    QFETCH(QString, prefix);
    QFETCH(QString, src);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    // Takes the text by value because QString::replace() changes the string it is called on.
    const auto expand = [this](QString text) {
        return text.replace("%THEME%", themeFolder).replace("%ROOT%", tempDir.path());
    };
    WarningRecorder recorder;
    // The test owns the returned device and deletes it through the scoped pointer. The device
    // arrives already open.
    QScopedPointer<QIODevice> device(MFXmlUtils::createInputStream(expand(prefix), expand(src)));
    if (content.isNull()) {
        QVERIFY(!device);
        // Exactly one warning is allowed per refusal.
        QCOMPARE(recorder.warnings(), QStringList{expand(warning)});
    } else {
        QVERIFY(device);
        QVERIFY(device->isReadable());
        QCOMPARE(device->readAll(), content);
        QVERIFY(recorder.warnings().isEmpty());
    }
}

void TestMFXmlUtils::createBitmapPicksRenderer_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("hashText");

    // The call text lists scale factor, width, height and percent. The hash text for an SVG is the
    // source followed by 10, 20 and 50 without separators; for other images it is the source
    // alone, as the png row shows.
    QTest::newRow("svg") << "symbols/a.svg" << "svg 1.5 10 20 50" << QByteArray("a.svg") << "symbols/a.svg102050";
    // The file ending is matched without regard to case.
    QTest::newRow("upper-case SVG") << "symbol.SVG" << "svg 1.5 10 20 50" << QByteArray("upper") << "symbol.SVG102050";
    QTest::newRow("png") << "symbols/b.png" << "resource" << QByteArray("b.png") << "symbols/b.png";
}

void TestMFXmlUtils::createBitmapPicksRenderer()
{
    QFETCH(QString, src);
    QFETCH(QString, call);
    QFETCH(QByteArray, content);
    QFETCH(QString, hashText);

    const QSharedPointer<RecordingGraphicFactory> factory(new RecordingGraphicFactory);
    const QSharedPointer<MFDisplayModel> displayModel(new MFDisplayModel);
    displayModel->setUserScaleFactor(1.5f);
    MFXmlUtils::createBitmap(factory, displayModel, themeFolder, src, 10, 20, 50);
    QCOMPARE(factory->calls, QStringList{call});
    QCOMPARE(factory->content, content);
    // The hash covers the theme folder and the source joined without a slash. It is computed here
    // because the temporary folder has a new name in each run.
    QCOMPARE(factory->hash, qHash(themeFolder + hashText));
}

void TestMFXmlUtils::createBitmapRefusesWhatItCannotRead()
{
    const QSharedPointer<RecordingGraphicFactory> factory(new RecordingGraphicFactory);
    const QSharedPointer<MFDisplayModel> displayModel(new MFDisplayModel);
    WarningRecorder recorder;
    // A null source means that no bitmap was asked for: the result is null and nothing is
    // reported.
    QVERIFY(!MFXmlUtils::createBitmap(factory, displayModel, themeFolder, QString(), 0, 0, 100));
    QVERIFY(recorder.warnings().isEmpty());

    QVERIFY(!MFXmlUtils::createBitmap(factory, displayModel, themeFolder, "../secret.txt", 0, 0, 100));
    // Two messages in this order: first the reason from opening the source, then the one for the
    // bitmap, naming folder and source separately.
    QCOMPARE(recorder.warnings(),
             (QStringList{"resource outside the theme folder: " + themeFolder + "/../secret.txt",
                          "Error reading: " + themeFolder + ", ../secret.txt"}));
    QVERIFY(factory->calls.isEmpty());
}

void TestMFXmlUtils::externalThemeFolderAndStream()
{
    NoCategories callback;
    const QString path = themeFolder + "/theme.xml";
    CHECKED(writeFile(path, "<rendertheme version='5'/>"));
    MFExternalRenderTheme theme(new QFile(path), &callback);
    QCOMPARE(theme.getRelativePathPrefix(), themeFolder);
    QCOMPARE(theme.getMenuCallback(), &callback);
    QIODevice *stream = theme.getRenderThemeAsStream();
    QVERIFY(stream->isOpen());
    QCOMPARE(stream->readAll(), QByteArray("<rendertheme version='5'/>"));
    // A second call returns the same device, so all users of the stream share one read position.
    QCOMPARE(theme.getRenderThemeAsStream(), stream);

    MFExternalRenderTheme builtIn(new QFile(":/testtheme/theme.xml"), nullptr);
    QCOMPARE(builtIn.getRelativePathPrefix(), QStringLiteral(":/testtheme"));
    QVERIFY(!builtIn.getMenuCallback());
    QVERIFY(builtIn.getRenderThemeAsStream()->isOpen());
}

void TestMFXmlUtils::externalThemeHashCode()
{
    const QString path = themeFolder + "/hashed.xml";
    CHECKED(writeFile(path, "<rendertheme/>"));
    // Whole seconds survive file systems that store no finer times. The value exceeds 32 bits, so
    // the upper half really takes part in the fold below.
    const qint64 modified = Q_INT64_C(0x0000018A12345678) / 1000 * 1000; // whole seconds
    {
        // The inner scope closes the file before the theme looks at it. ReadWrite keeps the
        // content, where WriteOnly would truncate it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(modified), QFileDevice::FileModificationTime));
    }
    MFExternalRenderTheme theme(new QFile(path), nullptr);
    const quint32 folded = quint32(quint64(modified) >> 32) ^ quint32(modified);
    // Equal to (31 + folded) * 31 + qHash(path), since 31 * 31 = 961. The arithmetic is unsigned,
    // so an overflow simply wraps.
    QCOMPARE(theme.hashCode(), int(folded * 31u + 961u + qHash(path)));

    // This file was never created; hashCode() has to cope with that and still give a different
    // value.
    MFExternalRenderTheme other(new QFile(themeFolder + "/theme-other.xml"), nullptr);
    QVERIFY(other.hashCode() != theme.hashCode());
}

void TestMFXmlUtils::externalThemeUnopenableFileFailsAtFirstRead()
{
    MFExternalRenderTheme theme(new QFile(themeFolder + "/absent.xml"), nullptr);
    // The expected message must be announced before the call that writes it, and the test fails if
    // it never arrives.
    QTest::ignoreMessage(QtWarningMsg, "Error opening MFExternalRenderTheme::getRenderThemeAsStream");
    QIODevice *stream = theme.getRenderThemeAsStream();
    QVERIFY(stream);
    // A file that cannot be opened still yields its device, only closed, so callers must check
    // isOpen() or let the reader fail. A theme without a file yields null instead, as shown below.
    QVERIFY(!stream->isOpen());
    QXmlStreamReader reader(stream);
    reader.readNext();
    // Ends on either the end of input or an error, since reading from a closed device may show up
    // as one or the other.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    QVERIFY(!reader.isStartElement());

    QTest::ignoreMessage(QtWarningMsg, "Error opening MFExternalRenderTheme::getRenderThemeAsStream: no theme file");
    MFExternalRenderTheme none(nullptr, nullptr);
    QVERIFY(!none.getRenderThemeAsStream());
    QVERIFY(none.getRelativePathPrefix().isEmpty());
}

QTEST_GUILESS_MAIN(TestMFXmlUtils)
#include "tst_mfxmlutils.moc"
