/*
 * Checks drawing with the Qt-backed paint, path, matrix and canvas classes. The first tests look
 * at the Qt pen, brush, font, path or transform behind each object; the later ones draw on small
 * tiles and examine the pixels. A drawing test takes a tile, usually white, attaches it to a
 * canvas with setBitmap(), draws, and reads the tile's image through helpers that find ink or a
 * colour. The text tests depend on one fixed font, which is set and verified before anything else
 * runs. The last test combines the features in one picture and also saves it as a PNG.
 */
#include "MFCanvas.h"
#include "MFMatrix.h"
#include "MFPaint.h"
#include "MFPath.h"
#include "MFPoint.h"
#include "MFTileBitmap.h"
#include "QMFBitmap.h"
#include "QMFCanvas.h"
#include "QMFGraphicFactory.h"
#include "QMFMatrix.h"
#include "QMFPaint.h"
#include "QMFPath.h"
#include "QMFTileBitmap.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

#include <cmath>

namespace {

const QString fontFamily = QStringLiteral("DejaVu Sans");

const QRgb white = qRgb(255, 255, 255);

// Returns the tile's own image and not a copy, so later drawing is visible through the reference,
// and the tile must outlive it. The cast is unchecked and suits tiles made by the factory.
QImage &imageOf(const QSharedPointer<MFTileBitmap> &bitmap)
{
    return *static_cast<QMFTileBitmap *>(bitmap.data())->getPtrBufferImage();
}

// Gives access to the pen, brush and font behind a paint. The cast is unchecked, so the paint must
// really be a QMFPaint.
const QMFPaint &qt(const QSharedPointer<MFPaint> &paint)
{
    return *static_cast<const QMFPaint *>(paint.data());
}

/** The bounding box of every pixel that differs from @p background. */
QRect inkBounds(const QImage &image, QRgb background = white)
{
    // Starts as a null rectangle, which the union below ignores. An image without ink therefore
    // returns QRect(), and several tests compare with exactly that.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

/** True when some pixel inside @p area is within @p tolerance of @p color in every channel. */
bool containsColor(const QImage &image, const QRect &area, QRgb color, int tolerance = 8)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=. The area must
    // lie within the image, because pixel() is not valid outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(color)) <= tolerance && qAbs(qGreen(p) - qGreen(color)) <= tolerance
                && qAbs(qBlue(p) - qBlue(color)) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

// Qt Test calls initTestCase() first and then the other slots in the order of declaration. A slot
// ending in _data provides the rows for its namesake.
class TestQMFPainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // paint, path, matrix
    void freshPaint();
    void styleSelectsPenOrBrush();
    void dashPattern_data();
    void dashPattern();
    void unusableDashPatternIsIgnored();
    void textSizeTruncates();
    void typeface();
    void strokeCapAndJoin();
    void bitmapShaderShift_data();
    void bitmapShaderShift();
    void strokeBitmapShaderFitsPenWidth();
    void pathFillRule();
    void pathClearAndEmpty();
    void matrixRotatesAboutPivot();
    void matrixComposesLikeQt();

    // canvas
    void canvasWithoutBitmap();
    void foreignObjectsAreRefused();
    void transparentPaintDrawsNothing();
    void fillColorBlends();
    void clipRectangle();
    void clipDifference();
    void centeredTextStartsHalfAWidthLeft();
    void rotatedTextPlacement();
    void wrappedTextIsCentredInItsBox();
    void bitmapThroughMatrix();
    void applyFilter_data();
    void applyFilter();
    void applyFilterLeavesSourceAlone();
    void applyFilterOnIndexedImage();
    void scene();

private:
    QSharedPointer<MFTileBitmap> whiteTile(int size = 256, bool hasAlpha = false);
    QSharedPointer<MFPaint> fillPaint(QRgb color);
    QSharedPointer<MFPaint> strokePaint(QRgb color, float width);

    QMFGraphicFactory factory;
};

void TestQMFPainting::initTestCase()
{
    QGuiApplication::setFont(QFont(fontFamily));
    // QFontInfo reports the font really in use, so a missing font is caught here. When
    // initTestCase() fails, Qt Test skips the remaining tests, which would otherwise fail on text
    // measures.
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), fontFamily);
}

// Overwrites the tile's initial colour, so that inkBounds() with its default background sees an
// untouched tile as empty.
QSharedPointer<MFTileBitmap> TestQMFPainting::whiteTile(int size, bool hasAlpha)
{
    const QSharedPointer<MFTileBitmap> tile = factory.createTileBitmap(size, hasAlpha);
    tile->setBackgroundColor(int(white));
    return tile;
}

// The colour includes alpha: fillPaint(0) gives a fully transparent paint, while qRgb() values are
// opaque.
QSharedPointer<MFPaint> TestQMFPainting::fillPaint(QRgb color)
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setStyle(MFStyle::FILL);
    paint->setColor(int(color));
    return paint;
}

// The width is set last, so a dash pattern or bitmap shader added by the caller already finds the
// final width.
QSharedPointer<MFPaint> TestQMFPainting::strokePaint(QRgb color, float width)
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setStyle(MFStyle::STROKE);
    paint->setColor(int(color));
    paint->setStrokeWidth(width);
    return paint;
}

// A new paint reports FILL but has both a solid pen and a solid brush. This differs from calling
// setStyle(FILL), which switches the pen off, as the next test shows.
void TestQMFPainting::freshPaint()
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    const QMFPaint &p = qt(paint);
    QVERIFY(!paint->isTransparent());
    QCOMPARE(p.getPtrPen()->style(), Qt::SolidLine);
    QCOMPARE(p.getPtrBrush()->style(), Qt::SolidPattern);
    QCOMPARE(p.getPtrPen()->capStyle(), Qt::RoundCap);
    QCOMPARE(p.getPtrPen()->joinStyle(), Qt::RoundJoin);
    QCOMPARE(p.getPtrPen()->widthF(), 1.0);
    QCOMPARE(p.getStyle(), MFStyle::FILL);
    QCOMPARE(p.getTextAlign(), MFAlign::CENTER);

    // Alpha alone decides transparency: white with alpha 0 counts as transparent, and its colour
    // bits are still returned unchanged.
    paint->setColor(0x00FFFFFF);
    QVERIFY(paint->isTransparent());
    QCOMPARE(paint->getColor(), 0x00FFFFFF);
}

void TestQMFPainting::styleSelectsPenOrBrush()
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setStyle(MFStyle::STROKE);
    QCOMPARE(qt(paint).getPtrPen()->style(), Qt::SolidLine);
    QCOMPARE(qt(paint).getPtrBrush()->style(), Qt::NoBrush);
    paint->setStyle(MFStyle::FILL);
    QCOMPARE(qt(paint).getPtrPen()->style(), Qt::NoPen);
    QCOMPARE(qt(paint).getPtrBrush()->style(), Qt::SolidPattern);
    // An unknown style is stored as given, but the pen stays as the previous FILL left it.
    paint->setStyle(MFStyle::Style(9));
    QCOMPARE(int(qt(paint).getStyle()), 9);
    QCOMPARE(qt(paint).getPtrPen()->style(), Qt::NoPen);
}

// The pattern {8, 4} is given in pixels, while QPen counts dashes in pen widths. Each expected
// value is the pixel length divided by the final width: at width 4 that is 8 / 4 = 2 and 4 / 4 =
// 1.
void TestQMFPainting::dashPattern_data()
{
    QTest::addColumn<QVector<float>>("widths");     // stroke widths set before the dash pattern
    QTest::addColumn<QVector<float>>("widthsAfter"); // stroke widths set after it
    QTest::addColumn<QVector<qreal>>("expected");   // the pen's pattern, in units of its width

    QTest::newRow("width 4 then dash") << QVector<float>{4} << QVector<float>{} << QVector<qreal>{2, 1};
    QTest::newRow("width 1 keeps pixels") << QVector<float>{1} << QVector<float>{} << QVector<qreal>{8, 4};
    // Widths below 1 count as 1 here. Dividing by 0.5 would give {16, 8} instead.
    QTest::newRow("half width afterwards") << QVector<float>{} << QVector<float>{0.5f} << QVector<qreal>{8, 4};
    QTest::newRow("width 4 afterwards") << QVector<float>{} << QVector<float>{4} << QVector<qreal>{2, 1};
    // The dashes stay 8 and 4 pixels long whatever the widths in between.
    QTest::newRow("width 4 then 2 afterwards") << QVector<float>{4} << QVector<float>{2} << QVector<qreal>{4, 2};
    // The division starts again from the pixel lengths: 8 / 8 = 1 and 4 / 8 = 0.5. Rescaling must
    // also undo the earlier division by 2.
    QTest::newRow("width 2 then 8 afterwards") << QVector<float>{2} << QVector<float>{8} << QVector<qreal>{1, 0.5};
}

void TestQMFPainting::dashPattern()
{
    QFETCH(QVector<float>, widths);
    QFETCH(QVector<float>, widthsAfter);
    QFETCH(QVector<qreal>, expected);

    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setStyle(MFStyle::STROKE);
    for (float width : widths)
        paint->setStrokeWidth(width);
    paint->setDashPathEffect({8, 4});
    for (float width : widthsAfter)
        paint->setStrokeWidth(width);
    QCOMPARE(qt(paint).getPtrPen()->style(), Qt::CustomDashLine);
    QCOMPARE(qt(paint).getPtrPen()->dashPattern(), expected);

    // A solid line clears the pattern.
    paint->setStyle(MFStyle::FILL);
    // Switching to FILL and back leaves a solid pen, so a caller who changes the style has to set
    // the dashes again.
    paint->setStyle(MFStyle::STROKE);
    QVERIFY(qt(paint).getPtrPen()->dashPattern().isEmpty());
}

void TestQMFPainting::unusableDashPatternIsIgnored()
{
    const QSharedPointer<MFPaint> paint = strokePaint(qRgb(0, 0, 0), 2);
    // At width 2 this is stored as {3, 1}, the pattern that must survive every bad one below.
    paint->setDashPathEffect({6, 2});
    const QRegularExpression ignored("^setDashPathEffect\\(\\): ignoring");
    // The four rejected cases are an empty list, a negative length, lengths that are all zero, and
    // a value that is not a number.
    for (const QVector<double> &pattern : {QVector<double>{}, QVector<double>{4, -1}, QVector<double>{0, 0},
                                           QVector<double>{4, std::nan("")}}) {
        QTest::ignoreMessage(QtWarningMsg, ignored);
        paint->setDashPathEffect(pattern);
        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // macro arguments.
        QCOMPARE(qt(paint).getPtrPen()->dashPattern(), (QVector<qreal>{3, 1}));
    }
}

void TestQMFPainting::textSizeTruncates()
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    // The fraction is cut off, not rounded: 11.9 gives 11 pixels.
    paint->setTextSize(11.9f);
    QCOMPARE(qt(paint).getPtrFont()->pixelSize(), 11);
    // The height comes from the font and not from the letters, so even a null string has the full
    // text height.
    QCOMPARE(paint->getTextHeight("anything"), paint->getTextHeight(QString()));
    QVERIFY(paint->getTextWidth("wide text") > paint->getTextWidth("w"));
}

void TestQMFPainting::typeface()
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setTypeface(MFFontFamily::MONOSPACE, MFFontStyle::BOLD_ITALIC);
    QCOMPARE(qt(paint).getPtrFont()->weight(), int(QFont::Bold));
    QVERIFY(qt(paint).getPtrFont()->italic());
    QCOMPARE(qt(paint).getPtrFont()->styleHint(), QFont::Monospace);
    QCOMPARE(qt(paint).getPtrFont()->styleStrategy(), QFont::PreferAntialias);

    paint->setTypeface(MFFontFamily::SANS_SERIF, MFFontStyle::NORMAL);
    QCOMPARE(qt(paint).getPtrFont()->weight(), int(QFont::Normal));
    QVERIFY(!qt(paint).getPtrFont()->italic());

    // With an unknown style the family is still applied, and the font is neither bold nor italic.
    QTest::ignoreMessage(QtWarningMsg, "unknown font style: 7");
    paint->setTypeface(MFFontFamily::SERIF, MFFontStyle::FontStyle(7));
    QCOMPARE(qt(paint).getPtrFont()->styleHint(), QFont::Serif);
    QCOMPARE(qt(paint).getPtrFont()->weight(), int(QFont::Normal));

    // With an unknown family the earlier hint, Serif, stays, while the italic style from the same
    // call still takes effect.
    QTest::ignoreMessage(QtWarningMsg, "unknown font family: 4");
    paint->setTypeface(MFFontFamily::INVALID, MFFontStyle::ITALIC);
    QCOMPARE(qt(paint).getPtrFont()->styleHint(), QFont::Serif);
    QVERIFY(qt(paint).getPtrFont()->italic());
}

void TestQMFPainting::strokeCapAndJoin()
{
    const QSharedPointer<MFPaint> paint = factory.createPaint();
    paint->setStrokeCap(MFCap::BUTT);
    QCOMPARE(qt(paint).getPtrPen()->capStyle(), Qt::FlatCap);
    paint->setStrokeCap(MFCap::SQUARE);
    QCOMPARE(qt(paint).getPtrPen()->capStyle(), Qt::SquareCap);
    // An invalid cap warns and keeps the last valid one, here SquareCap. Joins behave the same way
    // below.
    QTest::ignoreMessage(QtWarningMsg, "unknown cap: 3");
    paint->setStrokeCap(MFCap::INVALID);
    QCOMPARE(qt(paint).getPtrPen()->capStyle(), Qt::SquareCap);

    paint->setStrokeJoin(MFJoin::BEVEL);
    QCOMPARE(qt(paint).getPtrPen()->joinStyle(), Qt::BevelJoin);
    paint->setStrokeJoin(MFJoin::MITER);
    QCOMPARE(qt(paint).getPtrPen()->joinStyle(), Qt::MiterJoin);
    QTest::ignoreMessage(QtWarningMsg, "unknown join: 9");
    paint->setStrokeJoin(MFJoin::Join(9));
    QCOMPARE(qt(paint).getPtrPen()->joinStyle(), Qt::MiterJoin);
}

// The expected offset is the negated remainder of the origin, cut to whole pixels, by the texture
// size of 256 × 64. For example, 300 % 256 = 44 gives -44, and -300 gives 44 because the remainder
// keeps its sign.
void TestQMFPainting::bitmapShaderShift_data()
{
    QTest::addColumn<double>("originX");
    QTest::addColumn<double>("originY");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("right of the texture") << 300.0 << 0.0 << QPointF(-44, 0);
    QTest::newRow("left of the texture") << -300.0 << 0.0 << QPointF(44, 0);
    // 300.9 becomes 300 and 70.5 becomes 70; 70 % 64 = 6, so the offsets are -44 and -6.
    QTest::newRow("fractions truncated") << 300.9 << 70.5 << QPointF(-44, -6);
    // Both origins are whole multiples of the texture size, so the pattern does not move.
    QTest::newRow("whole textures") << 512.0 << -64.0 << QPointF(0, 0);
}

void TestQMFPainting::bitmapShaderShift()
{
    QFETCH(double, originX);
    QFETCH(double, originY);
    QFETCH(QPointF, expected);

    const QSharedPointer<MFPaint> paint = fillPaint(qRgb(0, 0, 0));
    paint->setBitmapShader(factory.createBitmap(256, 64, true));
    QCOMPARE(qt(paint).getPtrBrush()->style(), Qt::TexturePattern);
    paint->setBitmapShaderShift(MFPoint(originX, originY));
    const QTransform transform = qt(paint).getPtrBrush()->transform();
    QCOMPARE(QPointF(transform.dx(), transform.dy()), expected);
}

void TestQMFPainting::strokeBitmapShaderFitsPenWidth()
{
    const QSharedPointer<MFPaint> paint = strokePaint(qRgb(0, 0, 0), 6.7f);
    // For a stroke the texture goes to the pen's brush and is shrunk to the pen width: 6.7 is cut
    // to 6, and 40 × 20 becomes 6 × 3. The width must be known before this call.
    paint->setBitmapShader(factory.createBitmap(40, 20, true));
    const QBrush brush = qt(paint).getPtrPen()->brush();
    QCOMPARE(brush.style(), Qt::TexturePattern);
    QCOMPARE(brush.textureImage().size(), QSize(6, 3));

    // The remainder is taken by the shrunken texture, not the original: 10 % 6 = 4 and 4 % 3 = 1.
    paint->setBitmapShaderShift(MFPoint(10, 4));
    QCOMPARE(qt(paint).getPtrPen()->brush().transform().dx(), -4.0);
    QCOMPARE(qt(paint).getPtrPen()->brush().transform().dy(), -1.0);

    // A paint without a pattern is left alone.
    const QSharedPointer<MFPaint> plain = fillPaint(qRgb(0, 0, 0));
    plain->setBitmapShaderShift(MFPoint(10, 4));
    QVERIFY(qt(plain).getPtrBrush()->transform().isIdentity());
}

void TestQMFPainting::pathFillRule()
{
    QMFPath path;
    QCOMPARE(path.getPtrRawPath()->fillRule(), Qt::OddEvenFill);
    path.setFillRule(MFFillRule::NON_ZERO);
    QCOMPARE(path.getPtrRawPath()->fillRule(), Qt::WindingFill);
    // A plain string must match the whole message exactly, including its spelling.
    QTest::ignoreMessage(QtWarningMsg, "setFillRule(): unkown fillRule 5");
    path.setFillRule(MFFillRule::FillRule(5));
    QCOMPARE(path.getPtrRawPath()->fillRule(), Qt::WindingFill);
    // Clearing restores the odd-even rule along with removing the elements, so a reused path needs
    // its fill rule set again.
    path.clear();
    QCOMPARE(path.getPtrRawPath()->fillRule(), Qt::OddEvenFill);
}

void TestQMFPainting::pathClearAndEmpty()
{
    const QSharedPointer<MFPath> path = factory.createPath();
    QVERIFY(path->isEmpty());
    path->moveTo(1, 2);
    // QPainterPath::isEmpty() would still return true for a single move, so the wrapper has to
    // decide by the number of elements.
    QVERIFY(!path->isEmpty()); // a lone starting point is an element
    path->lineTo(10, 2);
    path->lineTo(10, 12);
    path->close();
    const QPainterPath *raw = static_cast<QMFPath *>(path.data())->getPtrRawPath();
    // One move, two lines and the line that closing adds back to (1, 2), which is why the position
    // is the starting point again.
    QCOMPARE(raw->elementCount(), 4);
    QCOMPARE(raw->currentPosition(), QPointF(1, 2));
    path->clear();
    QVERIFY(path->isEmpty());
}

void TestQMFPainting::matrixRotatesAboutPivot()
{
    QMFMatrix matrix;
    // Angles are in radians. The point lies 10 to the right of the pivot, and since y grows
    // downwards a positive quarter turn puts it 10 below, at (10, 20). The float value of pi is
    // inexact, hence the tolerance.
    matrix.rotate(float(M_PI / 2), 10, 10);
    const QPointF mapped = matrix.getRawMatrix().map(QPointF(20, 10));
    QVERIFY(qAbs(mapped.x() - 10) < 1e-5);
    QVERIFY(qAbs(mapped.y() - 20) < 1e-5);

    matrix.reset();
    QVERIFY(matrix.getRawMatrix().isIdentity());
    // The distance from the pivot is what gets scaled: 10 + 1 * 2 = 12 and 10 + 1 * 3 = 13.
    matrix.scale(2, 3, 10, 10);
    QCOMPARE(matrix.getRawMatrix().map(QPointF(11, 11)), QPointF(12, 13));
}

void TestQMFPainting::matrixComposesLikeQt()
{
    // The operation called last acts first on a point: rotate, then translate.
    QMFMatrix matrix;
    matrix.translate(100, 50);
    matrix.rotate(float(M_PI));
    matrix.scale(2, 2);
    // The point (1, 0) is scaled to (2, 0), turned half way round to (-2, 0), and moved to (98,
    // 50).
    const QPointF mapped = matrix.getRawMatrix().map(QPointF(1, 0));
    QVERIFY(qAbs(mapped.x() - 98) < 1e-5);
    QVERIFY(qAbs(mapped.y() - 50) < 1e-5);
}

// A canvas without a bitmap must warn and return from every call tried here. Each warning is
// announced separately, just before the call that causes it.
void TestQMFPainting::canvasWithoutBitmap()
{
    const QSharedPointer<MFCanvas> canvas = factory.createCanvas();
    const char *notSetUp = "Canvas is not correctly set up";

    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    QCOMPARE(canvas->getWidth(), 0);

    // The bitmap is tested before the paint, even a transparent one.
    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    // The paint has alpha 0, so if the paint were examined first the call could return silently
    // and the expected warning would be missing.
    canvas->drawCircle(5, 5, 3, fillPaint(0));

    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    canvas->drawText("label", 5, 5, fillPaint(qRgb(0, 0, 0)));
    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    static_cast<QMFCanvas *>(canvas.data())->drawText("label", QRectF(0, 0, 50, 50), fillPaint(qRgb(0, 0, 0)));
    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    canvas->fillColor(MFColor::RED);

    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    // Attaching an empty pointer is reported in the same way and leaves the canvas unusable.
    canvas->setBitmap(QSharedPointer<MFTileBitmap>());

    // After destroy() the canvas is without a bitmap again.
    canvas->setBitmap(whiteTile(32));
    QCOMPARE(canvas->getDimension(), MFDimension(32, 32));
    canvas->destroy();
    // A single getDimension() call gives the warning twice, so it is announced twice.
    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    QTest::ignoreMessage(QtWarningMsg, notSetUp);
    QCOMPARE(canvas->getDimension().width, 0);
}

// Empty pointers are passed where a Qt-backed object is required. Each call must name the
// offending argument in its warning and leave the tile untouched.
void TestQMFPainting::foreignObjectsAreRefused()
{
    const QSharedPointer<MFTileBitmap> tile = whiteTile(32);
    QMFCanvas canvas;
    canvas.setBitmap(tile);

    QTest::ignoreMessage(QtWarningMsg, "Bitmap is not of type QMFBitmap");
    canvas.drawBitmap(QSharedPointer<MFBitmap>(), 0, 0, MFFilter::NONE);
    QTest::ignoreMessage(QtWarningMsg, "Bitmap is not of type QMFBitmap or matrix is not of type QMFMatrix");
    canvas.drawBitmap(factory.createBitmap(4, 4, true), QSharedPointer<MFMatrix>(), MFFilter::NONE);
    QTest::ignoreMessage(QtWarningMsg, "Paint is not of type QMFPaint");
    canvas.drawLine(0, 0, 10, 10, QSharedPointer<MFPaint>());
    QTest::ignoreMessage(QtWarningMsg, "Path is not of type QMFPath");
    canvas.drawPath(QSharedPointer<MFPath>(), fillPaint(qRgb(0, 0, 0)));
    QCOMPARE(inkBounds(imageOf(tile)), QRect());
}

void TestQMFPainting::transparentPaintDrawsNothing()
{
    const QSharedPointer<MFTileBitmap> tile = whiteTile(64);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    const QSharedPointer<MFPaint> invisible = factory.createPaint();
    // Full red with alpha 0, so a drawing call that ignored alpha would leave visible ink.
    invisible->setColor(0x00FF0000);
    canvas.drawCircle(32, 32, 20, invisible);
    canvas.drawLine(0, 0, 63, 63, invisible);
    canvas.drawText("Text", 32, 32, invisible);
    canvas.drawTextRotated("Text", 0, 0, 63, 63, invisible);
    // The same path is drawn again below with a visible paint, which shows that it was the paint
    // and not the path that kept the tile blank.
    const QSharedPointer<MFPath> path = factory.createPath();
    path->moveTo(0, 0);
    path->lineTo(60, 0);
    path->lineTo(60, 60);
    path->close();
    canvas.drawPath(path, invisible);
    QCOMPARE(inkBounds(imageOf(tile)), QRect());

    // Half-transparent pen or brush alone is enough to draw.
    const QSharedPointer<MFPaint> faint = fillPaint(qRgba(255, 0, 0, 128));
    canvas.drawPath(path, faint);
    QVERIFY(!inkBounds(imageOf(tile)).isNull());
}

void TestQMFPainting::fillColorBlends()
{
    const QSharedPointer<MFTileBitmap> tile = whiteTile(16);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    // The fill is blended over what is there. With alpha 0 the white stays, whereas a plain
    // overwrite would clear it.
    canvas.fillColor(0x00000000);
    QCOMPARE(imageOf(tile).pixel(8, 8), white);
    canvas.fillColor(int(0x80000000u));
    // Black with alpha 128 over white leaves 255 - 128 = 127; the tolerance allows for rounding in
    // the blend.
    QVERIFY(qAbs(qRed(imageOf(tile).pixel(8, 8)) - 127) <= 1);
    canvas.fillColor(MFColor::BLUE);
    QCOMPARE(imageOf(tile).pixel(0, 15), qRgb(0, 0, 255));
}

void TestQMFPainting::clipRectangle()
{
    const QSharedPointer<MFTileBitmap> tile = whiteTile(64);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    canvas.setClip(10, 10, 20, 20);
    canvas.fillColor(MFColor::RED);
    // The clip is given as x, y, width and height, so 20 pixels from 10 end at 29. A QRect built
    // from two points includes both of them.
    QCOMPARE(inkBounds(imageOf(tile)), QRect(QPoint(10, 10), QPoint(29, 29)));

    canvas.setClip(40, 40, 5, 5); // replaces, does not intersect
    canvas.fillColor(MFColor::GREEN);
    // The two clips do not overlap, so an intersection would be empty and this pixel would still
    // be white.
    QCOMPARE(imageOf(tile).pixel(42, 42), qRgb(0, 255, 0));
    QCOMPARE(imageOf(tile).pixel(20, 20), qRgb(255, 0, 0));

    canvas.resetClip();
    canvas.fillColor(MFColor::BLUE);
    // Blue is passed as the background, so an empty result means that no pixel kept another
    // colour.
    QCOMPARE(inkBounds(imageOf(tile), qRgb(0, 0, 255)), QRect());
}

void TestQMFPainting::clipDifference()
{
    const QSharedPointer<MFTileBitmap> tile = whiteTile(64);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    canvas.setClip(0, 0, 8, 8);
    // Everything except this square may now be painted. It also replaces the small clip set
    // before: had the two been combined, most of the tile would have stayed white.
    canvas.setClipDifference(16, 16, 32, 32);
    canvas.fillColor(MFColor::BLACK);
    // Looks for what is not black, which is the spared square, from 16 to 16 + 32 - 1 = 47.
    QCOMPARE(inkBounds(imageOf(tile), qRgb(0, 0, 0)), QRect(QPoint(16, 16), QPoint(47, 47)));
}

void TestQMFPainting::centeredTextStartsHalfAWidthLeft()
{
    const QSharedPointer<MFPaint> paint = fillPaint(qRgb(0, 0, 0));
    paint->setTextSize(20);
    const QString text = QStringLiteral("Ombrelin");
    const int width = paint->getTextWidth(text);

    // Draws the text on a new tile each time, so ink from one alignment cannot affect the
    // measurement of the next.
    const auto leftmostInk = [&](MFAlign::Align align) {
        paint->setTextAlign(align);
        const QSharedPointer<MFTileBitmap> tile = whiteTile(256);
        QMFCanvas canvas;
        canvas.setBitmap(tile);
        canvas.drawText(text, 128, 100, paint);
        canvas.destroy();
        return inkBounds(imageOf(tile)).left();
    };
    const int left = leftmostInk(MFAlign::LEFT);
    // RIGHT places text exactly as LEFT does; CENTER is the alignment that shifts it.
    QCOMPARE(leftmostInk(MFAlign::RIGHT), left);
    // Centring moves the start left by half the text width. One pixel of slack covers rounding and
    // smoothed edges.
    QVERIFY(qAbs(left - leftmostInk(MFAlign::CENTER) - width / 2) <= 1);
}

void TestQMFPainting::rotatedTextPlacement()
{
    // Along a horizontal segment the rotated text equals plain text whose
    // baseline starts at (x1 + (length - w) / 2, y1 + h / 3).
    const QSharedPointer<MFPaint> paint = fillPaint(qRgb(0, 0, 0));
    paint->setTextSize(12);
    paint->setTextAlign(MFAlign::LEFT);
    const QString text = QStringLiteral("Way");
    const int w = paint->getTextWidth(text);
    const int h = paint->getTextHeight(text);

    const QSharedPointer<MFTileBitmap> rotated = whiteTile(128);
    QMFCanvas canvas;
    canvas.setBitmap(rotated);
    // The segment is 100 long and runs left to right. If the text were 24 wide, it would start at
    // 10 + (100 - 24) / 2 = 48.
    canvas.drawTextRotated(text, 10, 60, 110, 60, paint);

    const QSharedPointer<MFTileBitmap> plain = whiteTile(128);
    // Attaching another tile moves the canvas over to it, and the first tile keeps what was drawn.
    canvas.setBitmap(plain);
    canvas.drawText(text, 10 + (100 - w) / 2, 60 + h / 3, paint);
    canvas.destroy();
    // Two blank tiles would also be equal, so this makes sure there is text to compare.
    QVERIFY(!inkBounds(imageOf(plain)).isNull());
    QCOMPARE(imageOf(rotated), imageOf(plain));

    // Going up the screen, the text is turned a quarter turn: taller than wide.
    const QSharedPointer<MFTileBitmap> vertical = whiteTile(128);
    canvas.setBitmap(vertical);
    canvas.drawTextRotated(text, 60, 110, 60, 10, paint);
    const QRect bounds = inkBounds(imageOf(vertical));
    QVERIFY(bounds.height() > bounds.width());
    // The text is shorter than the segment and centred on it, so it must stay between the two end
    // points.
    QVERIFY(bounds.top() >= 10 && bounds.bottom() <= 110);
}

void TestQMFPainting::wrappedTextIsCentredInItsBox()
{
    const QSharedPointer<MFPaint> halo = strokePaint(qRgb(255, 255, 0), 2);
    halo->setTextSize(12);
    const QSharedPointer<MFPaint> letters = fillPaint(qRgb(0, 0, 255));
    letters->setTextSize(12);

    const QSharedPointer<MFTileBitmap> tile = whiteTile(128);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    const QRectF box(20, 20, 80, 80);
    // The halo goes first and the letters on top. The same text, size and box make both wrap
    // alike, so the outlines line up.
    canvas.drawText(QStringLiteral("a caption long enough to wrap"), box, halo);
    canvas.drawText(QStringLiteral("a caption long enough to wrap"), box, letters);
    const QRect bounds = inkBounds(imageOf(tile));
    // The box is widened by 2 pixels at the right and bottom to allow for the halo's stroke and
    // smoothing.
    QVERIFY(box.adjusted(0, 0, 2, 2).contains(bounds));
    QVERIFY(bounds.height() > 2 * letters->getTextHeight(QString()) - 4); // more than one line
    QVERIFY(containsColor(imageOf(tile), bounds, qRgb(0, 0, 255), 16));
    QVERIFY(containsColor(imageOf(tile), bounds, qRgb(255, 255, 0), 16));
}

void TestQMFPainting::bitmapThroughMatrix()
{
    QImage symbol(10, 4, QImage::Format_ARGB32);
    symbol.fill(qRgb(255, 0, 0));
    const QSharedPointer<MFBitmap> bitmap(new QMFBitmap(symbol));
    const QSharedPointer<MFMatrix> matrix = factory.createMatrix();
    // A point (x, y) is turned first and then moved, landing at (30 - y, 20 + x). The 10 × 4
    // symbol therefore covers x from 26 to 30 and y from 20 to 30.
    matrix->translate(30, 20);
    matrix->rotate(float(M_PI / 2));

    const QSharedPointer<MFTileBitmap> tile = whiteTile(64);
    QMFCanvas canvas;
    canvas.setBitmap(tile);
    canvas.drawBitmap(bitmap, matrix, MFFilter::INVERT);
    canvas.drawLine(0, 63, 63, 63, fillPaint(qRgb(0, 0, 0))); // the transform did not stay on the painter
    // Turned a quarter: 4 wide (to the left of x 30) and 10 high, inverted to cyan.
    QCOMPARE(inkBounds(imageOf(tile).copy(0, 0, 64, 60)), QRect(26, 20, 4, 10));
    QCOMPARE(imageOf(tile).pixel(28, 25), qRgb(0, 255, 255));
}

void TestQMFPainting::applyFilter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QRgb>("expected");

    const int argb = QImage::Format_ARGB32;
    const int rgb888 = QImage::Format_RGB888;
    // The expected greys agree with Qt's qGray(), (11 * r + 16 * g + 5 * b) / 32: here (176 + 512
    // + 240) / 32 = 29.
    QTest::newRow("grey") << argb << qRgba(16, 32, 48, 255) << int(MFFilter::GRAYSCALE) << qRgba(29, 29, 29, 255);
    QTest::newRow("grey keeps alpha") << argb << qRgba(255, 0, 0, 128) << int(MFFilter::GRAYSCALE)
                                      << qRgba(87, 87, 87, 128);
    // The grey value is computed first and then inverted: 255 - 29 = 226.
    QTest::newRow("grey-invert") << argb << qRgba(16, 32, 48, 255) << int(MFFilter::GRAYSCALE_INVERT)
                                 << qRgba(226, 226, 226, 255);
    // Each colour channel becomes 255 minus itself, while alpha stays 128.
    QTest::newRow("invert keeps alpha") << argb << qRgba(16, 32, 48, 128) << int(MFFilter::INVERT)
                                        << qRgba(239, 223, 207, 128);
    QTest::newRow("none") << argb << qRgba(16, 32, 48, 128) << int(MFFilter::NONE) << qRgba(16, 32, 48, 128);
    // A filter value outside the enumeration leaves the pixels as they are.
    QTest::newRow("unknown filter") << argb << qRgba(16, 32, 48, 128) << 11 << qRgba(16, 32, 48, 128);
    // Red and blue are weighed where they really lie in a 24-bit image.
    QTest::newRow("grey 24-bit red") << rgb888 << qRgb(255, 0, 0) << int(MFFilter::GRAYSCALE) << qRgb(87, 87, 87);
    // 255 * 5 / 32 gives 39, while mistaking blue for red would give 87.
    QTest::newRow("grey 24-bit blue") << rgb888 << qRgb(0, 0, 255) << int(MFFilter::GRAYSCALE) << qRgb(39, 39, 39);
    QTest::newRow("invert 24-bit") << rgb888 << qRgb(16, 32, 48) << int(MFFilter::INVERT) << qRgb(239, 223, 207);
    QTest::newRow("grey RGBA8888") << int(QImage::Format_RGBA8888) << qRgba(255, 0, 0, 255)
                                   << int(MFFilter::GRAYSCALE) << qRgba(87, 87, 87, 255);
}

void TestQMFPainting::applyFilter()
{
    QFETCH(int, format);
    QFETCH(QRgb, pixel);
    QFETCH(int, filter);
    QFETCH(QRgb, expected);

    // Three pixels of 24 bits take 9 bytes, but Qt pads each row to 12. Reading the last pixel of
    // the second row shows that the filter respects the row length.
    QImage image(3, 2, QImage::Format(format));
    // Filling with a QColor converts it to the image's format. The overload for plain integers
    // would write the raw value, which is wrong for byte orders other than ARGB.
    image.fill(QColor::fromRgba(pixel));
    const QImage filtered = QMFCanvas::applyFilter(image, MFFilter::Filter(filter));
    QCOMPARE(filtered.format(), image.format());
    QCOMPARE(filtered.pixel(2, 1), expected);
}

void TestQMFPainting::applyFilterLeavesSourceAlone()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(16, 32, 48, 255));
    // A deep copy with its own pixels. A plain assignment would share the data, and a filter
    // writing straight into it would change both.
    const QImage before = image.copy();
    for (int filter = MFFilter::GRAYSCALE; filter <= MFFilter::NONE; ++filter)
        QMFCanvas::applyFilter(image, MFFilter::Filter(filter));
    QCOMPARE(image, before);
    // No pixel copy is made without a filter.
    QCOMPARE(QMFCanvas::applyFilter(image, MFFilter::NONE).constBits(), image.constBits());
}

void TestQMFPainting::applyFilterOnIndexedImage()
{
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Fills with index 1, the blue entry, not with a colour.
    indexed.fill(1);
    const QImage grey = QMFCanvas::applyFilter(indexed, MFFilter::GRAYSCALE);
    // Grey weights make no sense for indices, so the image comes back unchanged.
    QCOMPARE(grey, indexed);
    const QImage inverted = QMFCanvas::applyFilter(indexed, MFFilter::INVERT);
    // Inversion works on the index byte, 255 - 1 = 254, and leaves the colour table alone. The
    // table has two entries, so the index is compared and not a colour.
    QCOMPARE(inverted.pixelIndex(0, 0), 254);
    QCOMPARE(inverted.colorTable(), indexed.colorTable());
}

// Draws several features on one tile through the abstract interfaces, saves the picture, and then
// checks chosen pixels. The shapes are kept apart so that each check concerns a single one.
void TestQMFPainting::scene()
{
    const QSharedPointer<MFTileBitmap> tile = factory.createTileBitmap(256, false);
    const QSharedPointer<MFCanvas> canvas = factory.createCanvas();
    canvas->setBitmap(tile);
    canvas->fillColor(MFColor::WHITE);
    // Refers to the live image, so the checks at the end see everything drawn after this point.
    const QImage &image = imageOf(tile);

    // A wide dashed line: dashes of 16 and gaps of 8 pixels, flat ends.
    const QSharedPointer<MFPaint> dashed = strokePaint(qRgb(0, 0, 255), 8);
    // Round caps would extend each dash by half the pen width, 4 pixels, at both ends and fill the
    // gaps of 8.
    dashed->setStrokeCap(MFCap::BUTT);
    dashed->setDashPathEffect({16, 8});
    canvas->drawLine(8, 20, 248, 20, dashed);

    // A filled circle with a black outline.
    canvas->drawCircle(64, 80, 30, fillPaint(qRgb(255, 0, 0)));
    canvas->drawCircle(64, 80, 30, strokePaint(qRgb(0, 0, 0), 4));

    // Glyph-outline text with a yellow halo.
    const QSharedPointer<MFPaint> halo = strokePaint(qRgb(255, 200, 0), 4);
    halo->setTextSize(24);
    halo->setTypeface(MFFontFamily::SANS_SERIF, MFFontStyle::BOLD);
    // Copying the halo keeps size and typeface identical, so that the letters sit exactly inside
    // their outline; style and colour are then replaced.
    const QSharedPointer<MFPaint> letters = factory.createPaint(halo);
    letters->setStyle(MFStyle::FILL);
    letters->setColor(qRgb(0, 0, 0));
    canvas->drawText("Ombrelin", 160, 150, halo);
    canvas->drawText("Ombrelin", 160, 150, letters);

    // Text along a rising segment.
    const QSharedPointer<MFPaint> wayText = fillPaint(qRgb(0, 128, 0));
    wayText->setTextSize(14);
    canvas->drawTextRotated("along a way", 130, 250, 250, 170, wayText);

    // An SVG symbol: cyan and magenta halves, 40 × 10.
    QFile svg(OMBRELIN_TEST_DATA_DIR "/halves.svg");
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // With no size given the symbol takes its natural 40 × 10, so at (180, 60) it covers columns
    // 180 to 219 and rows 60 to 69.
    const QSharedPointer<MFBitmap> symbol = factory.renderSvg(&svg, 1.0f, 0, 0, 100, 0);
    QVERIFY(symbol);
    canvas->drawBitmap(symbol, 180, 60, MFFilter::NONE);

    // A fill limited by a clip rectangle.
    canvas->setClip(16, 180, 64, 48);
    canvas->fillColor(int(0xFFFF8000u));
    // The clip stays on the canvas until it is reset, and would restrict later drawing.
    canvas->resetClip();

    // The picture is written before the pixel checks, because a failing check leaves the function
    // at once and the file is then there to look at.
    QDir().mkpath(OMBRELIN_TEST_OUTPUT_DIR);
    QFile output(OMBRELIN_TEST_OUTPUT_DIR "/qmfcanvas-scene.png");
    QVERIFY(output.open(QIODevice::WriteOnly));
    QVERIFY(tile->compress(&output));
    output.close();

    // Dash period 24 from x 8: dashes over [8, 24), [32, 48), ...; gaps over [24, 32), ...
    for (int period = 0; period < 9; ++period) {
        // The third dash, for instance, has period 2 and starts at 8 + 48 = 56. Offsets 1 and 14
        // fall inside the 16 pixel dash, 18 and 22 inside the gap that follows.
        const int start = 8 + 24 * period;
        QCOMPARE(image.pixel(start + 1, 20), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(start + 14, 20), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(start + 18, 20), white);
        QCOMPARE(image.pixel(start + 22, 20), white);
    }
    QCOMPARE(image.pixel(20, 17), qRgb(0, 0, 255)); // 8 pixels wide: rows 16 to 23
    QCOMPARE(image.pixel(20, 23), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(20, 14), white);
    QCOMPARE(image.pixel(20, 26), white);

    QCOMPARE(image.pixel(64, 80), qRgb(255, 0, 0));
    // The outline is 4 wide and centred on radius 30, so it spans 28 to 32 from the centre. This
    // point and the next lie at 30, and x 100 is 36 away, outside it.
    QCOMPARE(image.pixel(94, 80), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(64, 50), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(100, 80), white);

    const QRect textArea(100, 120, 130, 40);
    // Smoothed text has mixed edge pixels, so the test looks for one nearly pure pixel of each
    // colour instead of fixed positions.
    QVERIFY(containsColor(image, textArea, qRgb(255, 200, 0), 4));
    QVERIFY(containsColor(image, textArea, qRgb(0, 0, 0), 4));
    QCOMPARE(image.pixel(30, 150), white);

    // Ends exactly at the tile's edge, 130 + 126 = 256 and 160 + 96 = 256, so no pixel outside the
    // image is read.
    const QRect wayArea(130, 160, 126, 96);
    QVERIFY(containsColor(image, wayArea, qRgb(0, 128, 0), 16));

    QCOMPARE(image.pixel(182, 62), qRgb(0, 255, 255));
    QCOMPARE(image.pixel(217, 67), qRgb(255, 0, 255));
    QCOMPARE(image.pixel(225, 65), white);

    // The clip covers 16 to 79 across and 180 to 227 down. Two opposite corners must be orange,
    // and the pixels just beyond the four sides must still be white.
    QCOMPARE(image.pixel(16, 180), qRgb(255, 128, 0));
    QCOMPARE(image.pixel(79, 227), qRgb(255, 128, 0));
    QCOMPARE(image.pixel(15, 200), white);
    QCOMPARE(image.pixel(80, 200), white);
    QCOMPARE(image.pixel(40, 179), white);
    QCOMPARE(image.pixel(40, 228), white);
}

QTEST_MAIN(TestQMFPainting)
#include "tst_qmfpainting.moc"
