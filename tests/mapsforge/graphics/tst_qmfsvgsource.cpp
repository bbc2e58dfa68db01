// SVG symbols come from outside: a document that refers to anything outside
// itself is refused before Qt's renderer could load it.

#include "BusyMachine.h"
#include "QMFImageLoader.h"
#include "QMFSvgBitmap.h"
#include "QMFSvgSource.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zlib.h>

namespace {

/** A 40 × 40 document drawing a green square, with @p inner inside. */
QByteArray document(const QString &inner, const QString &before = QString())
{
    // The text in before goes ahead of the root element, so it can hold a processing instruction
    // or a DOCTYPE. The arg() call applies to the svg literal alone, so a percent sign in before
    // stays as it is. The green square comes first in the document, so whatever inner draws is
    // painted over it.
    return (before
            + QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                             "width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"#00ff00\"/>%1</svg>")
                  .arg(inner))
        .toUtf8();
}

QByteArray png(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The two-argument arg() fills both places in a single pass. Base64 text holds no quotes or angle
// brackets, so the bytes fit in the attribute without escaping.
QString inlineImage(const QByteArray &bytes, const QString &type = QStringLiteral("image/png"))
{
    return QStringLiteral("<image width=\"10\" height=\"10\" xlink:href=\"data:%1;base64,%2\"/>")
        .arg(type, QString::fromLatin1(bytes.toBase64()));
}

// Packs data in one deflate call, which works because the output buffer is given its worst-case
// size beforehand.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, and with that much room a single call with
    // Z_FINISH can complete.
    QByteArray result(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(result.data());
    stream.avail_out = uInt(result.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written, or zeros
    // would follow the gzip trailer.
    result.resize(int(stream.total_out));
    deflateEnd(&stream);
    return result;
}

/** How many pixels of @p image are close to @p colour. */
int pixelsOf(const QImage &image, QRgb colour)
{
    // A channel may be off by at most 7, so a green of 248 still counts as 255 and 247 does not.
    // Pixels with an alpha of 200 or less are left out, whatever their colour.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAbs(qRed(image.pixel(x, y)) - qRed(colour)) < 8 && qAbs(qGreen(image.pixel(x, y)) - qGreen(colour)) < 8
                    && qAbs(qBlue(image.pixel(x, y)) - qBlue(colour)) < 8 && qAlpha(image.pixel(x, y)) > 200
                ? 1
                : 0;
    return count;
}

} // namespace

class TestQMFSvgSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documents_data();
    void documents();
    void compressedDocuments();
    void imagesOutsideNeverRead_data();
    void imagesOutsideNeverRead();
    void rasterReaderRefusesSvg();

private:
    // Holds the files the symbols point at, and is removed with its contents when the test object
    // is destroyed.
    QTemporaryDir dir;
    QString outsidePng;
};

// Runs before the other slots and puts the two targets in place: a readable PNG and a FIFO. Both
// really exist, so a null image in the later tests can't be put down to a missing file.
void TestQMFSvgSource::initTestCase()
{
    QVERIFY(dir.isValid());
    outsidePng = dir.filePath(QStringLiteral("outside.png"));
    QFile file(outsidePng);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Magenta differs from the green square in every channel, so it would stand out if it were
    // drawn.
    file.write(png(40, 40, qRgb(255, 0, 255)));
    // Opening a FIFO to read blocks until something opens it to write, and nothing here does.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
}

// An empty refusal marks a document that must be accepted; any other value is the beginning of the
// expected error.
void TestQMFSvgSource::documents_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("plain") << document(QString()) << QString();
    // References that start with # stay inside the document, also when url( ) has spaces and
    // quotes around them.
    QTest::newRow("local use and gradient")
        << document(QStringLiteral("<defs><linearGradient id=\"g\"/><circle id=\"c\" r=\"2\"/></defs>"
                                   "<use xlink:href=\"#c\"/><rect width=\"2\" height=\"2\" fill=\"url(#g)\" "
                                   "style=\"stroke: url( '#g' )\"/>"))
        << QString();
    QTest::newRow("inline PNG") << document(inlineImage(png(8, 8, qRgb(0, 0, 255)))) << QString();
    QTest::newRow("inline data Qt ignores") << document(QStringLiteral("<image width=\"4\" height=\"4\" "
                                                                       "xlink:href=\"data:image/png,raw\"/>"))
                                            << QString();

    const QString refused = QStringLiteral("a reference to another document: ");
    QTest::newRow("image by absolute path")
        << document(QStringLiteral("<image width=\"10\" height=\"10\" xlink:href=\"/etc/hostname\"/>")) << refused;
    // The leading space must not hide the path from the check.
    QTest::newRow("image by relative path")
        << document(QStringLiteral("<image width=\"10\" height=\"10\" xlink:href=\" ../outside.png\"/>")) << refused;
    QTest::newRow("image by file URL")
        << document(QStringLiteral("<image width=\"10\" height=\"10\" xlink:href=\"file:///etc/hostname\"/>"))
        << refused;
    // The prefix l is bound to the XLink namespace, so looking for the literal text xlink:href
    // would miss this one.
    QTest::newRow("image by another prefix")
        << document(QStringLiteral("<image xmlns:l=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\" "
                                   "l:href=\"x.png\"/>"))
        << refused;
    QTest::newRow("image by plain href")
        << document(QStringLiteral("<image width=\"10\" height=\"10\" href=\"x.png\"/>")) << refused;
    // A fragment at the end does not make a reference local; it has to begin with one.
    QTest::newRow("use of another document")
        << document(QStringLiteral("<use xlink:href=\"other.svg#shape\"/>")) << refused;
    QTest::newRow("link to a URL") << document(QStringLiteral("<a xlink:href=\"https://example.org/\"/>"))
                                   << refused;
    QTest::newRow("fill from another document")
        << document(QStringLiteral("<rect width=\"2\" height=\"2\" fill=\"url(other.svg#g)\"/>")) << refused;
    // Capitals, inner spaces and quotes are all valid in CSS, so the search for url( ) has to cope
    // with them.
    QTest::newRow("style sheet with a URL")
        << document(QStringLiteral("<style>rect { fill: URL( \"http://example.org/g\" ) }</style>")) << refused;
    // The target #x is local and would pass as a plain url( ), so the import must be refused in
    // its own right, here from within a CDATA section.
    QTest::newRow("style sheet import")
        << document(QStringLiteral("<style><![CDATA[@import url(#x);]]></style>"))
        << QStringLiteral("a style sheet import");
    QTest::newRow("style attribute import")
        << document(QStringLiteral("<rect width=\"2\" height=\"2\" style=\"@IMPORT 'a.css'\"/>"))
        << QStringLiteral("a style sheet import");
    QTest::newRow("style sheet instruction")
        << document(QString(), QStringLiteral("<?xml-stylesheet type=\"text/css\" href=\"/etc/style.css\"?>"))
        << QStringLiteral("a style sheet from another document");
    QTest::newRow("external entity")
        << document(QStringLiteral("&x;"), QStringLiteral("<!DOCTYPE svg [<!ENTITY x SYSTEM \"/etc/hostname\">]>"))
        << QStringLiteral("an entity from another document: x");
    // Base64 hides the inner reference to /x.png from a check of the outer text, so an inline SVG
    // is refused as such.
    QTest::newRow("inline SVG")
        << document(inlineImage(document(QStringLiteral("<image width=\"1\" height=\"1\" xlink:href=\"/x.png\"/>")),
                                QStringLiteral("image/svg+xml")))
        << QStringLiteral("an SVG document inside an inline image");
    // One pixel too wide but only one high: the limit holds for each side, however small the area.
    QTest::newRow("inline image too large")
        << document(inlineImage(png(QMFImageLoader::maxImageSide + 1, 1, qRgb(0, 0, 0))))
        << QStringLiteral("an inline image without a size or larger than 2048 pixels a side");
    // Five images of 1000 × 1000 make 5000000 pixels, above the 4194304 allowed, while four would
    // make 4000000 and fit. Each one alone is within the side limit, so only the sum can refuse
    // them.
    QString many;
    for (int index = 0; index < 5; ++index)
        many += inlineImage(png(1000, 1000, qRgb(0, 0, index)));
    QTest::newRow("inline images too many pixels")
        << document(many) << QStringLiteral("inline images of more than 4194304 pixels in all");
    QTest::newRow("not well-formed") << QByteArray("<svg><rect></svg>") << QStringLiteral("not well-formed: ");
}

void TestQMFSvgSource::documents()
{
    QFETCH(QByteArray, svg);
    QFETCH(QString, refusal);
    QString error;
    const QByteArray checked = QMFSvgSource::selfContained(svg, &error);
    if (refusal.isEmpty()) {
        QCOMPARE(error, QString());
        // An accepted document comes back byte for byte, not rewritten.
        QCOMPARE(checked, svg);
        // And it renders: the green square.
        QBuffer buffer(&svg);
        buffer.open(QIODevice::ReadOnly);
        // One green pixel is enough, since the inner content may cover part of the square.
        QVERIFY(pixelsOf(QMFSvgBitmap::getImageFromStream(&buffer, 0, 1, 40, 40, 100), qRgb(0, 255, 0)) > 0);
    } else {
        QVERIFY(checked.isNull());
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
    }
}

void TestQMFSvgSource::compressedDocuments()
{
    QString error;
    const QByteArray plain = document(QString());
    // A compressed document is returned inflated, so the caller gets plain XML either way.
    QCOMPARE(QMFSvgSource::selfContained(gzip(plain), &error), plain);
    QVERIFY(QMFSvgSource::selfContained(gzip(document(QStringLiteral("<use xlink:href=\"a.svg#b\"/>"))), &error)
                .isNull());
    QVERIFY(error.startsWith(QStringLiteral("a reference to another document: ")));
    // A small file that would inflate beyond the bound.
    const QByteArray bomb = gzip(document(QString(QMFSvgSource::MAX_DOCUMENT_SIZE, QLatin1Char(' '))));
    // The spaces alone fill the whole allowance and the markup around them exceeds it. Deflate
    // shrinks such a run about a thousandfold, so the size of the input gives no warning.
    QVERIFY(bomb.size() < 100000);
    QVERIFY(QMFSvgSource::selfContained(bomb, &error).isNull());
    QCOMPARE(error, QStringLiteral("larger than 16777216 bytes inflated"));
    // The first two bytes are the gzip signature, so this is taken as compressed and then fails to
    // inflate.
    QVERIFY(QMFSvgSource::selfContained(QByteArray("\x1f\x8b not gzip"), &error).isNull());
    QCOMPARE(error, QStringLiteral("the compressed document is damaged"));
}

void TestQMFSvgSource::imagesOutsideNeverRead_data()
{
    QTest::addColumn<QString>("file");
    // Qt's renderer would draw the magenta file into the symbol, and wait for good on the FIFO.
    QTest::newRow("file outside") << QStringLiteral("outside.png");
    QTest::newRow("FIFO") << QStringLiteral("fifo.png");
}

void TestQMFSvgSource::imagesOutsideNeverRead()
{
    QFETCH(QString, file);
    QByteArray svg = document(
        QStringLiteral("<image width=\"40\" height=\"40\" xlink:href=\"%1\"/>").arg(dir.filePath(file)));
    QBuffer buffer(&svg);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    // The expected warning has to be announced before the call that logs it, and the test fails if
    // it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Svg is invalid: a reference")));
    QVERIFY(QMFSvgBitmap::getImageFromStream(&buffer, 0, 1, 40, 40, 100).isNull());
    QVERIFY(timer.elapsed() < BusyMachine::TimeoutMs);
}

void TestQMFSvgSource::rasterReaderRefusesSvg()
{
    // Named as anything, an SVG document goes through the checks or not at all.
    QByteArray svg = document(QStringLiteral("<image width=\"40\" height=\"40\" xlink:href=\"%1\"/>").arg(outsidePng));
    // The document is well-formed and its target is a readable PNG, so a null result can only come
    // from refusing the SVG. Qt's image readers can recognise a format by content, which is why a
    // missing file name is no protection.
    QBuffer buffer(&svg);
    buffer.open(QIODevice::ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error loading QMFBitmap from inputStream")));
    QVERIFY(QMFImageLoader::read(&buffer).isNull());
}

QTEST_MAIN(TestQMFSvgSource)
#include "tst_qmfsvgsource.moc"
