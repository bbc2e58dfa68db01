/*
 * Exercises bitmap creation through one graphic factory: SVG rendering, decoding from streams,
 * blank bitmaps, and the colours, paints and file sources the factory hands out. Input is built in
 * memory by small PNG and SVG helpers, or read from the halves.svg test document. Results come
 * back as shared pointers to the abstract bitmap types, and a test that needs pixels casts down to
 * the Qt class and reads its image. A refused input shows up as an empty pointer, often with a
 * warning that has to be announced before the call.
 */
#include "MFBitmap.h"
#include "MFPaint.h"
#include "MFTileBitmap.h"
#include "QMFBitmap.h"
#include "QMFGraphicFactory.h"
#include "QMFSvgBitmap.h"
#include "QMFTileBitmap.h"

#include <QBuffer>
#include <QDateTime>
#include <QtTest>

namespace {

// The macro must expand to a string literal, because it is joined to the file name at compile
// time.
const QString svgPath = QStringLiteral(OMBRELIN_TEST_DATA_DIR "/halves.svg");

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray solidPng(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return png(image);
}

/** A document whose default size is @p width × @p height, given by its view box. */
QByteArray svgOfSize(int width, int height)
{
    // There are no width or height attributes, so the view box alone decides the default size, and
    // a zero passed here reaches the renderer as a zero side.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">"
                          "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. The factory member is shared by the tests.
class TestQMFBitmaps : public QObject
{
    Q_OBJECT

private slots:
    void svgSizeRules_data();
    void svgSizeRules();
    void svgRendersDocument();
    void svgRefused_data();
    void svgRefused();
    void svgFromFilename();

    void resourceBitmapDecodes();
    void failedDecodeIsNoBitmap();
    void oversizedImageIsRefusedBeforeDecoding();
    void tileBitmapFromStream();
    void blankBitmapsStartDefined();
    void nonPositiveSizeIsNoBitmap();
    void scaleTo();
    void setBackgroundColorIsOpaque();
    void hashCodeIsIdentity();
    void compressWritesPng();
    void expiration();

    void colors_data();
    void colors();
    void createColorFromChannels();
    void platformSpecificSources();
    void paintsAreIndependent();

private:
    QMFGraphicFactory factory;
};

// With neither side given, the size keeps the 4:1 shape at an area of 400 pixels: 40 × 10. One
// given side fixes the other by proportion, two given sides are used as they are, then percent is
// applied. No side may end above 2048.
void TestQMFBitmaps::svgSizeRules_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("expected");

    // The document is 100 × 25.
    QTest::newRow("own size covers 400 px²") << 1.0f << 0 << 0 << 100 << QSize(40, 10);
    // 30 / 4 is 7.5, which has to round up to 8.
    QTest::newRow("width only keeps aspect") << 1.0f << 30 << 0 << 100 << QSize(30, 8);
    QTest::newRow("height only keeps aspect") << 1.0f << 0 << 30 << 100 << QSize(120, 30);
    QTest::newRow("scale 2 at 50 percent") << 2.0f << 0 << 0 << 50 << QSize(40, 10);
    QTest::newRow("both given stretches") << 1.0f << 16 << 16 << 100 << QSize(16, 16);
    QTest::newRow("percent on a box") << 1.0f << 16 << 16 << 150 << QSize(24, 24);
    // With both sides given there is no shape to keep, so both are cut to 2048.
    QTest::newRow("huge box clamped") << 1.0f << 10000 << 10000 << 100 << QSize(2048, 2048);
    // 8192 wide means 2048 high. Cutting the width to 2048 divides by 4, and the height must
    // follow to 512 or the picture would be distorted.
    QTest::newRow("huge width clamped in proportion") << 1.0f << 8192 << 0 << 100 << QSize(2048, 512);
    // 40 × 10 at 100000 percent would be 40000 × 10000, which shrinks in proportion to 2048 × 512.
    QTest::newRow("huge percent clamped in proportion") << 1.0f << 0 << 0 << 100000 << QSize(2048, 512);
    QTest::newRow("huge scale clamped in proportion") << 1000.0f << 0 << 0 << 100 << QSize(2048, 512);
}

void TestQMFBitmaps::svgSizeRules()
{
    QFETCH(float, scale);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, percent);
    QFETCH(QSize, expected);

    QFile file(svgPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QSharedPointer<MFBitmap> bitmap = factory.renderSvg(&file, scale, width, height, percent, 0);
    QVERIFY(bitmap);
    QCOMPARE(QSize(bitmap->getWidth(), bitmap->getHeight()), expected);
}

void TestQMFBitmaps::svgRendersDocument()
{
    QFile file(svgPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The size asked for equals the natural one, so the halves meet at x 20. The samples at x 5
    // and x 35 lie well away from that seam, where smoothing could mix the colours.
    const QImage image = QMFSvgBitmap::getImageFromStream(&file, 0, 1.0f, 40, 10, 100);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixel(5, 5), qRgba(0, 255, 255, 255));
    QCOMPARE(image.pixel(35, 5), qRgba(255, 0, 255, 255));
}

void TestQMFBitmaps::svgRefused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("warning");

    const QString noSize = QStringLiteral("Svg has no usable size");
    QTest::newRow("not svg") << QByteArray("no vector graphics here") << 0 << 0 << 100 << "Svg is invalid: ";
    QTest::newRow("zero width document") << svgOfSize(0, 25) << 0 << 0 << 100 << noSize;
    // A given height does not rescue the document: the width follows from the proportion, 30 * 0 /
    // 25, and is still zero.
    QTest::newRow("zero width document, height given") << svgOfSize(0, 25) << 0 << 30 << 100 << noSize;
    QTest::newRow("zero height document, width given") << svgOfSize(100, 0) << 30 << 0 << 100 << noSize;
    QTest::newRow("negative width") << svgOfSize(100, 25) << -5 << 10 << 100 << noSize;
    // The document is fine here, but zero percent reduces both sides to nothing.
    QTest::newRow("zero percent") << svgOfSize(100, 25) << 0 << 0 << 0 << noSize;
}

void TestQMFBitmaps::svgRefused()
{
    QFETCH(QByteArray, document);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, percent);
    QFETCH(QString, warning);

    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    // Qt Test fails the test if an announced message never arrives, so this checks the warning as
    // well as silencing it. The pattern is not anchored, which leaves room for error details after
    // "Svg is invalid: ".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const QSharedPointer<MFBitmap> bitmap = factory.renderSvg(&buffer, 1.0f, width, height, percent, 0);
    QVERIFY(!bitmap);
}

void TestQMFBitmaps::svgFromFilename()
{
    const QImage image = QMFSvgBitmap::getImageFromFilename(svgPath, 0, 1.0f, 0, 0, 100);
    QCOMPARE(image.size(), QSize(40, 10));
    // A file that cannot be opened yields a null image instead of a bitmap with some default size.
    QVERIFY(QMFSvgBitmap::getImageFromFilename(svgPath + ".missing", 0, 1.0f, 0, 0, 100).isNull());
}

void TestQMFBitmaps::resourceBitmapDecodes()
{
    QByteArray bytes = solidPng(12, 7, qRgba(10, 20, 30, 255));
    // The buffer is passed on without being opened, so decoding must cope with a closed device.
    // Width and height differ so that swapping them would be noticed.
    QBuffer buffer(&bytes);
    const QSharedPointer<MFBitmap> bitmap = factory.createResourceBitmap(&buffer, 42);
    QVERIFY(bitmap);
    QCOMPARE(bitmap->getWidth(), 12);
    QCOMPARE(bitmap->getHeight(), 7);
    QVERIFY(!bitmap->isDestroyed());
}

void TestQMFBitmaps::failedDecodeIsNoBitmap()
{
    QByteArray bytes("this is not an image");
    QBuffer buffer(&bytes);
    // One call covers one message, so the expectation is repeated before every attempt below.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading QMFBitmap from inputStream"));
    QVERIFY(!factory.createResourceBitmap(&buffer, 0));

    // Goes back to the start, since the failed attempt may have consumed the bytes and the next
    // one should see the same input.
    buffer.seek(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading QMFBitmap from inputStream"));
    QVERIFY(!factory.createTileBitmap(&buffer, 256, true));

    // The bitmap itself, built directly, reports the failure as destroyed.
    buffer.seek(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading QMFBitmap from inputStream"));
    // A constructor cannot return an empty pointer as the factory does, so the object exists but
    // counts as destroyed and has width 0.
    const QMFBitmap direct(&buffer);
    QVERIFY(direct.isDestroyed());
    QCOMPARE(direct.getWidth(), 0);
}

void TestQMFBitmaps::oversizedImageIsRefusedBeforeDecoding()
{
    // Small to store, large to decode: the header alone must stop it.
    QByteArray bytes = solidPng(4096, 1, qRgba(0, 0, 0, 255));
    // Confirms that the encoded data is small, so the refusal below must come from the image's
    // dimensions and not from the length of the stream.
    QVERIFY(bytes.size() < 4096);
    QBuffer buffer(&bytes);
    // Requiring "too large" tells this refusal apart from an ordinary decoding error, which starts
    // with the same words.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading QMFBitmap from inputStream.*too large"));
    QVERIFY(!factory.createResourceBitmap(&buffer, 0));

    // A side of exactly 2048 is still accepted, so the limit is inclusive.
    QByteArray edge = solidPng(2048, 1, qRgba(0, 0, 0, 255));
    QBuffer edgeBuffer(&edge);
    QVERIFY(factory.createResourceBitmap(&edgeBuffer, 0));
}

void TestQMFBitmaps::tileBitmapFromStream()
{
    // The source differs from the requested tile in both size and format, so the test covers
    // scaling from 128 to 64 and conversion to a format with alpha.
    QImage source(128, 128, QImage::Format_RGB32);
    source.fill(qRgb(200, 100, 50));
    QByteArray bytes = png(source);
    QBuffer buffer(&bytes);
    const QSharedPointer<MFTileBitmap> tile = factory.createTileBitmap(&buffer, 64, true);
    QVERIFY(tile);
    // The cast is unchecked and relies on the factory creating QMFTileBitmap objects. The image
    // belongs to the tile, so the pointer must not be used after the tile is gone.
    const QImage *image = static_cast<QMFTileBitmap *>(tile.data())->getPtrBufferImage();
    QCOMPARE(image->size(), QSize(64, 64));
    QCOMPARE(image->format(), QImage::Format_ARGB32);
    QCOMPARE(image->pixel(10, 10), qRgb(200, 100, 50));
}

// New image memory is uninitialised in Qt, so the bitmap has to fill itself: opaque light grey
// without alpha, fully transparent with it. Opposite corners are read to show that the fill
// reaches the whole area.
void TestQMFBitmaps::blankBitmapsStartDefined()
{
    const QSharedPointer<MFTileBitmap> opaque = factory.createTileBitmap(256, false);
    const QImage *opaqueImage = static_cast<QMFTileBitmap *>(opaque.data())->getPtrBufferImage();
    QCOMPARE(opaqueImage->format(), QImage::Format_RGB888);
    QCOMPARE(opaqueImage->size(), QSize(256, 256));
    QCOMPARE(opaqueImage->pixel(0, 0), 0xffeeeeeeu);
    QCOMPARE(opaqueImage->pixel(255, 255), 0xffeeeeeeu);

    const QSharedPointer<MFTileBitmap> clear = factory.createTileBitmap(64, true);
    const QImage *clearImage = static_cast<QMFTileBitmap *>(clear.data())->getPtrBufferImage();
    QCOMPARE(clearImage->format(), QImage::Format_ARGB32);
    QCOMPARE(clearImage->pixel(32, 32), 0u);

    const QSharedPointer<MFBitmap> plain = factory.createBitmap(8, 4, true);
    QCOMPARE(static_cast<QMFBitmap *>(plain.data())->getPtrBufferImage()->pixel(7, 3), 0u);
}

void TestQMFBitmaps::nonPositiveSizeIsNoBitmap()
{
    QVERIFY(!factory.createTileBitmap(0, false));
    QVERIFY(!factory.createTileBitmap(-256, true));
    // One side of zero is enough for a refusal.
    QVERIFY(!factory.createBitmap(10, 0, true));
}

void TestQMFBitmaps::scaleTo()
{
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(Qt::red);
    QMFBitmap bitmap(source);
    // Uses constBits() because bits() would detach the shared image and change the very address
    // being compared.
    const uchar *bits = bitmap.getPtrBufferImage()->constBits();
    bitmap.scaleTo(4, 4);
    QCOMPARE(bitmap.getPtrBufferImage()->constBits(), bits); // not even copied

    // The target is 10 × 3 from a square source, so scaling stretches and does not keep the shape.
    bitmap.scaleTo(10, 3);
    QCOMPARE(bitmap.getPtrBufferImage()->size(), QSize(10, 3));
    QCOMPARE(bitmap.getPtrBufferImage()->pixel(5, 1), qRgb(255, 0, 0));

    QMFTileBitmap tile(source);
    tile.scaleTo(8, 8);
    QCOMPARE(tile.getWidth(), 8);
}

void TestQMFBitmaps::setBackgroundColorIsOpaque()
{
    const QSharedPointer<MFBitmap> bitmap = factory.createBitmap(3, 3, true);
    // The alpha of 0x80 is dropped: the bitmap has an alpha channel, yet the pixel ends up as
    // 0xff336699.
    bitmap->setBackgroundColor(int(0x80336699u));
    QCOMPARE(static_cast<QMFBitmap *>(bitmap.data())->getPtrBufferImage()->pixel(1, 1), 0xff336699u);
}

void TestQMFBitmaps::hashCodeIsIdentity()
{
    QImage source(2, 2, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    // Both bitmaps come from the same image, so a hash computed from the pixels would be equal for
    // them.
    const QMFBitmap a(source);
    const QMFBitmap b(source);
    QVERIFY(a.hashCode() != b.hashCode());
    QCOMPARE(a.hashCode(), a.hashCode());
}

void TestQMFBitmaps::compressWritesPng()
{
    const QSharedPointer<MFTileBitmap> tile = factory.createTileBitmap(16, false);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(tile->compress(&buffer));
    // The hex escape ends at P, which is not a hex digit, so the literal is the byte 0x89 followed
    // by "PNG", the start of the PNG signature.
    QVERIFY(bytes.startsWith("\x89PNG"));
    QCOMPARE(QImage::fromData(bytes).pixel(3, 3), 0xffeeeeeeu);

    // A device that cannot be written to must make compress() return false.
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!tile->compress(&readOnly));
}

void TestQMFBitmaps::expiration()
{
    // Taken before the tile is created, so the tile's own timestamp cannot be earlier.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QSharedPointer<MFTileBitmap> tile = factory.createTileBitmap(16, false);
    QVERIFY(tile->getTimestamp() >= before);
    QVERIFY(!tile->isExpired());
    tile->setExpiration(before - 1000);
    QVERIFY(tile->isExpired());
    // Zero means no expiry. Read as a time it would be 1970, and the tile would count as expired.
    tile->setExpiration(0);
    QVERIFY(!tile->isExpired());
    tile->setExpiration(before + 3600 * 1000);
    QVERIFY(!tile->isExpired());
    tile->setTimestamp(1234);
    QCOMPARE(tile->getTimestamp(), qint64(1234));
}

void TestQMFBitmaps::colors_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<quint32>("argb");

    QTest::newRow("black") << int(MFColor::BLACK) << 0xFF000000u;
    QTest::newRow("blue") << int(MFColor::BLUE) << 0xFF0000FFu;
    QTest::newRow("green") << int(MFColor::GREEN) << 0xFF00FF00u;
    QTest::newRow("red") << int(MFColor::RED) << 0xFFFF0000u;
    QTest::newRow("transparent") << int(MFColor::TRANSPARENT) << 0x00000000u;
    QTest::newRow("white") << int(MFColor::WHITE) << 0xFFFFFFFFu;
    // A value beyond the enumeration falls back to opaque black.
    QTest::newRow("outside the table") << 6 << 0xFF000000u;
}

void TestQMFBitmaps::colors()
{
    QFETCH(int, color);
    QFETCH(quint32, argb);
    // Announced for the out-of-range row alone, because the valid colours give no warning and the
    // unmet expectation would fail them.
    if (color > MFColor::WHITE)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^createColor\\(\\) invalid argument"));
    QCOMPARE(quint32(factory.createColor(MFColor::Color(color))), argb);
}

void TestQMFBitmaps::createColorFromChannels()
{
    // The arguments are alpha, red, green, blue. A red of 0x1FF comes out as 0xFF.
    QCOMPARE(quint32(factory.createColor(255, 0x1FF, 0, 0)), 0xFFFF0000u);
    QCOMPARE(quint32(factory.createColor(0x80, 0x12, 0x34, 0x56)), 0x80123456u);
}

void TestQMFBitmaps::platformSpecificSources()
{
    const QString folder = QStringLiteral(OMBRELIN_TEST_DATA_DIR);

    // The device comes back open and is owned by the caller, hence the scoped pointer.
    QScopedPointer<QIODevice> device(factory.platformSpecificSources(folder, "halves.svg"));
    QVERIFY(device);
    QVERIFY(device->isOpen());
    QVERIFY(device->readAll().contains("<svg"));

    // A missing file simply gives null, whereas the names below are refused with a warning.
    QVERIFY(!factory.platformSpecificSources(folder, "missing.png"));

    const QRegularExpression refused("^platformSpecificSources\\(\\): refusing");
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!factory.platformSpecificSources(folder, "../CMakeLists.txt"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    // This file exists inside the folder, but a name that carries the full path is refused all the
    // same.
    QVERIFY(!factory.platformSpecificSources(folder, folder + "/halves.svg"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    // Steps into a subfolder first and then climbs two levels, ending above the folder, so
    // checking just the beginning of the name would miss it.
    QVERIFY(!factory.platformSpecificSources(folder, "sub/../../tst_qmfbitmaps.cpp"));
}

void TestQMFBitmaps::paintsAreIndependent()
{
    const QSharedPointer<MFPaint> first = factory.createPaint();
    const QSharedPointer<MFPaint> second = factory.createPaint();
    first->setColor(MFColor::RED);
    QCOMPARE(quint32(second->getColor()), 0xFF000000u);

    // The copy takes over the red set on first, then keeps it when first turns blue.
    const QSharedPointer<MFPaint> copy = factory.createPaint(first);
    QCOMPARE(quint32(copy->getColor()), 0xFFFF0000u);
    first->setColor(MFColor::BLUE);
    QCOMPARE(quint32(copy->getColor()), 0xFFFF0000u);
}

QTEST_MAIN(TestQMFBitmaps)
#include "tst_qmfbitmaps.moc"
