/*
 * Checks that text drawn from cached shapes and cached images looks the same as text QPainter
 * draws straight from the font. Each test computes its own reference with plain Qt calls, then
 * compares paths exactly or images pixel by pixel within a small tolerance. The outline cache
 * supplies glyph outlines and the halos stroked from them; the stamp cache draws through an
 * outline cache into small images that are painted at whole pixels. The other tests pin down what
 * makes two entries distinct and what is dropped when a budget is exceeded. The caches are local
 * to each test, so the entry counts don't depend on the order of the tests.
 */
#include "QMFTextOutlineCache.h"
#include "QMFTextStampCache.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtTest>

#include <functional>

namespace {

// Fixed for all tests, because outlines, element counts and image sizes all depend on the font.
const QString fontFamily = QStringLiteral("DejaVu Sans");

// The size is set in pixels, so the shapes don't vary with the screen's resolution as point sizes
// would.
QFont labelFont(int pixelSize, bool bold = false)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The reference shape, built anew on each call without a cache, with the baseline starting at the
// origin.
QPainterPath directOutline(const QFont &font, const QString &text)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    return path;
}

/** A white image with @p draw done on it, antialiased, the text baseline at (10, 40). */
template<class Draw>
QImage drawn(Draw draw)
{
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin lies half a pixel off the grid in x, so the comparisons also take in partly
    // covered edge pixels.
    painter.translate(10.5, 40);
    draw(painter);
    return image;
}

/** The number of pixels whose channels differ by more than @p tolerance. */
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // The bounds come from the first image, so both must have the same size. A pixel counts once
    // however many channels differ, and a difference equal to the tolerance still passes: with 16,
    // a channel off by 16 is fine and one off by 17 is not. Alpha is not compared.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            count += qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return count;
}

} // namespace

class TestQMFTextOutlineCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outlineIsTheDirectOutline_data();
    void outlineIsTheDirectOutline();
    void haloDrawsLikeTheStroke_data();
    void haloDrawsLikeTheStroke();
    void haloFollowsThePenGeometry();
    void drawingLooksLikeTheCurvesAtAnyAngle_data();
    void drawingLooksLikeTheCurvesAtAnyAngle();
    void leastRecentlyUsedDroppedOverBudget();
    void shapeOverBudgetStillReturned();
    void stampDrawsLikeTheOutline_data();
    void stampDrawsLikeTheOutline();
    void stampsKeyedByColourAndFraction();
    void stampsDroppedOverBudget();
    void onlyPlainColoursStamped();
};

void TestQMFTextOutlineCache::initTestCase()
{
    QGuiApplication::setFont(QFont(fontFamily));
    // Qt silently substitutes another font when the family is not installed. QFontInfo reports the
    // one really used, so the run stops here instead of failing later on odd shapes.
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), fontFamily);
}

void TestQMFTextOutlineCache::outlineIsTheDirectOutline_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("house number") << labelFont(10) << QStringLiteral("12a");
    QTest::newRow("street name bold") << labelFont(14, true) << QStringLiteral("Rue de la République");
    // Empty text gives an empty path, yet it must be kept and counted like any other entry.
    QTest::newRow("empty") << labelFont(12) << QString();
}

void TestQMFTextOutlineCache::outlineIsTheDirectOutline()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QMFTextOutlineCache cache;
    const QPainterPath expected = directOutline(font, text);
    QCOMPARE(cache.outline(font, text), expected);
    // Served from the cache the second time, still the same shape.
    QVERIFY(cache.contains(font, text));
    QCOMPARE(cache.outline(font, text), expected);
    // The second request must find the first entry, not add another.
    QCOMPARE(cache.count(), 1);
    // Another size is another outline.
    QFont larger = font;
    // Doubling the size changes the key, so the cache must build a new outline and not scale or
    // reuse the old one.
    larger.setPixelSize(font.pixelSize() * 2);
    QCOMPARE(cache.outline(larger, text), directOutline(larger, text));
    QCOMPARE(cache.count(), 2);
}

void TestQMFTextOutlineCache::haloDrawsLikeTheStroke_data()
{
    // Cap and join travel as plain integers and are cast back to the Qt enums in the test.
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("join");
    QTest::newRow("round 3") << qreal(3) << int(Qt::RoundCap) << int(Qt::RoundJoin);
    QTest::newRow("miter 2.5") << qreal(2.5) << int(Qt::SquareCap) << int(Qt::MiterJoin);
    QTest::newRow("bevel 1.5") << qreal(1.5) << int(Qt::FlatCap) << int(Qt::BevelJoin);
}

void TestQMFTextOutlineCache::haloDrawsLikeTheStroke()
{
    QFETCH(qreal, width);
    QFETCH(int, cap);
    QFETCH(int, join);
    const QFont font = labelFont(16, true);
    const QString text = QStringLiteral("Grand'Rue 7");
    const QPen pen(QBrush(QColor(40, 90, 200)), width, Qt::SolidLine, Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
    QMFTextOutlineCache cache;

    // The reference lets QPainter stroke the curves with the pen, while the cached halo is already
    // the stroked shape and is only filled with the pen's brush.
    const QImage stroked = drawn([&](QPainter &painter) { painter.strokePath(directOutline(font, text), pen); });
    const QImage filled = drawn([&](QPainter &painter) { painter.fillPath(cache.halo(font, text, pen), pen.brush()); });
    // Guards against two blank images, which would match each other perfectly.
    QVERIFY(stroked != drawn([](QPainter &) {}));
    // Only antialiasing may differ, and barely.
    QCOMPARE(differingPixels(stroked, filled, 16), 0);
    // Two limits work together: no pixel may be off by more than 16, and fewer than ten by more
    // than 4.
    QVERIFY(differingPixels(stroked, filled, 4) < 10);
    // The halo and the outline it was made from are both kept.
    QVERIFY(cache.contains(font, text));
    // Asking for the halo alone leaves two entries, since its outline is cached on the way.
    QCOMPARE(cache.count(), 2);
}

void TestQMFTextOutlineCache::haloFollowsThePenGeometry()
{
    const QFont font = labelFont(12);
    const QString text = QStringLiteral("Place du Marché");
    QMFTextOutlineCache cache;
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QRectF thin = cache.halo(font, text, pen).boundingRect();
    QCOMPARE(thin, cache.halo(font, text, pen).boundingRect());
    pen.setWidthF(6);
    const QRectF wide = cache.halo(font, text, pen).boundingRect();
    QVERIFY(wide.contains(thin));
    // A pen reaches half its width beyond the outline on either side, so going from 2 to 6 adds 2
    // above and 2 below, 4 in all.
    QCOMPARE(wide.height() - thin.height(), qreal(4));
    // The colour is not part of the shape.
    pen.setColor(Qt::red);
    QCOMPARE(cache.halo(font, text, pen).boundingRect(), wide);
    pen.setJoinStyle(Qt::MiterJoin);
    // With the same width, mitred corners must give another shape than round ones, so the join
    // belongs to the key.
    QVERIFY(cache.halo(font, text, pen) != cache.halo(font, text, QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)));
    // The four are the outline, the round halos of width 2 and 6, and the mitred halo of width 6.
    // The red pen added none.
    QCOMPARE(cache.count(), 4);
}

void TestQMFTextOutlineCache::drawingLooksLikeTheCurvesAtAnyAngle_data()
{
    QTest::addColumn<qreal>("degrees");
    QTest::newRow("level") << qreal(0);
    QTest::newRow("rising") << qreal(-33);
    QTest::newRow("steep") << qreal(71);
    QTest::newRow("upside down") << qreal(180);
}

void TestQMFTextOutlineCache::drawingLooksLikeTheCurvesAtAnyAngle()
{
    // A name along a way with its halo: drawn from the flattened shapes, as QPainter draws the curves.
    QFETCH(qreal, degrees);
    const QFont font = labelFont(13);
    const QString text = QStringLiteral("Gänseblümchenweg 3");
    const QPen halo(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QBrush letters(QColor(40, 40, 40));
    QMFTextOutlineCache cache;
    // Turns the text about the point 80 along its baseline. With the shift made by drawn(), that
    // point lands at (90.5, 20) whatever the angle, so part of the name stays within the 200 × 60
    // image even upside down.
    const auto turned = [degrees](const std::function<void(QPainter &)> &draw) {
        return drawn([&](QPainter &painter) {
            painter.translate(80, -20);
            painter.rotate(degrees);
            painter.translate(-80, 0);
            draw(painter);
        });
    };
    // The letters are filled first and the opaque halo goes over their edges. The cached drawing
    // has to keep that order, as the reverse would give other pixels.
    const QImage direct = turned([&](QPainter &painter) {
        painter.fillPath(directOutline(font, text), letters);
        painter.strokePath(directOutline(font, text), halo);
    });
    // The first round starts with an empty cache and the second with what the first left there;
    // both must look the same.
    for (int round = 0; round < 2; ++round) {
        const QImage cached = turned([&](QPainter &painter) { cache.draw(painter, text, font, halo, letters); });
        QCOMPARE(differingPixels(direct, cached, 16), 0);
        QVERIFY(differingPixels(direct, cached, 4) < 12);
    }
}

void TestQMFTextOutlineCache::leastRecentlyUsedDroppedOverBudget()
{
    const QFont font = labelFont(12);
    const QStringList texts {QStringLiteral("11"), QStringLiteral("13"), QStringLiteral("15")};
    // The budget is counted in path elements, so the test adds up the real sizes of the three
    // outlines rather than relying on numbers for one font version.
    int size = 0;
    for (const QString &text : texts)
        size += directOutline(font, text).elementCount();
    // Room for all but one element of the three.
    QMFTextOutlineCache cache(size - 1);
    cache.outline(font, texts.at(0));
    cache.outline(font, texts.at(1));
    cache.outline(font, texts.at(0)); // now the most recently used
    cache.outline(font, texts.at(2));
    // Adding the third text exceeds the budget by one element. Text 1 has gone unused the longest,
    // since text 0 was asked for again after it, so dropping text 1 alone is enough.
    QCOMPARE(cache.count(), 2);
    QVERIFY(cache.contains(font, texts.at(0)));
    QVERIFY(!cache.contains(font, texts.at(1)));
    QVERIFY(cache.contains(font, texts.at(2)));
    // A dropped outline comes back whole.
    QCOMPARE(cache.outline(font, texts.at(1)), directOutline(font, texts.at(1)));
    // Bringing text 1 back exceeds the budget once more, and this time text 0 is the oldest.
    QVERIFY(!cache.contains(font, texts.at(0)));
}

void TestQMFTextOutlineCache::shapeOverBudgetStillReturned()
{
    const QFont font = labelFont(12);
    const QString text = QStringLiteral("Boulevard");
    // Eight elements are fewer than the outline of this word needs, so neither it nor its halo can
    // be kept. The halo must still be built correctly from an outline that was not stored.
    QMFTextOutlineCache cache(8);
    QCOMPARE(cache.outline(font, text), directOutline(font, text));
    const QPen pen(Qt::white, 3);
    QPainterPathStroker stroker(pen);
    QCOMPARE(cache.halo(font, text, pen), stroker.createStroke(directOutline(font, text)));
    QCOMPARE(cache.count(), 0);
}

void TestQMFTextOutlineCache::stampDrawsLikeTheOutline_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<QBrush>("brush");
    QTest::addColumn<qreal>("fraction");
    // Without a pen only the fill is drawn, and a default QBrush paints nothing, so the rows cover
    // fill alone, stroke alone and both together.
    const QPen noPen(Qt::NoPen);
    const QPen halo(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen thin(QColor(20, 20, 20), 1);
    QTest::newRow("fill") << noPen << QBrush(QColor(30, 30, 30)) << qreal(0);
    QTest::newRow("fill at half a pixel") << noPen << QBrush(QColor(30, 30, 30)) << qreal(0.5);
    QTest::newRow("translucent halo at half a pixel") << halo << QBrush() << qreal(0.5);
    QTest::newRow("thin stroke and fill") << thin << QBrush(QColor(200, 40, 40)) << qreal(0.25);
}

void TestQMFTextOutlineCache::stampDrawsLikeTheOutline()
{
    QFETCH(QPen, pen);
    QFETCH(QBrush, brush);
    QFETCH(qreal, fraction);
    const QFont font = labelFont(13, true);
    const QString text = QStringLiteral("Quai 24bis");
    QMFTextOutlineCache outlines;
    QMFTextStampCache stamps;
    QVERIFY(QMFTextStampCache::canStamp(pen, brush));

    // The baseline starts at (37 + fraction, 41) on a coloured background.
    const auto onBackground = [](const std::function<void(QPainter &)> &draw) {
        QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(120, 160, 90));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return image;
    };
    // The reference draws the shape itself at the fractional position.
    const QImage direct = onBackground([&](QPainter &painter) {
        painter.translate(37 + fraction, 41);
        outlines.draw(painter, text, font, pen, brush);
    });
    const QImage stamped = onBackground([&](QPainter &painter) {
        // The fraction is drawn into the stamp, so the image goes to a whole pixel. For a baseline
        // at 37.5 the stamp is made for 0.5 and placed from 37, with its offset added to get from
        // the baseline start to the image's corner.
        const QMFTextStampCache::Stamp &stamp = stamps.stamp(outlines, text, font, pen, brush, fraction);
        painter.drawImage(QPoint(37, 41) + stamp.offset, stamp.image);
    });
    QVERIFY(direct != onBackground([](QPainter &) {}));
    // The same coverage; blending through the image rounds once more.
    QCOMPARE(differingPixels(direct, stamped, 2), 0);
    QCOMPARE(stamps.count(), 1);
    // Equal addresses show that a repeated request returns the stored stamp itself, not an equal
    // one drawn again.
    QCOMPARE(&stamps.stamp(outlines, text, font, pen, brush, fraction), &stamps.stamp(outlines, text, font, pen, brush, fraction));
    QCOMPARE(stamps.count(), 1);
}

void TestQMFTextOutlineCache::stampsKeyedByColourAndFraction()
{
    const QFont font = labelFont(12);
    const QString text = QStringLiteral("8");
    QMFTextOutlineCache outlines;
    QMFTextStampCache stamps;
    const QPen noPen(Qt::NoPen);
    // The images are copied out of the returned stamps, so they stay valid whatever the cache does
    // in later calls.
    const QImage black = stamps.stamp(outlines, text, font, noPen, QBrush(Qt::black), 0).image;
    const QImage red = stamps.stamp(outlines, text, font, noPen, QBrush(Qt::red), 0).image;
    const QImage shifted = stamps.stamp(outlines, text, font, noPen, QBrush(Qt::black), 0.5).image;
    const QImage haloed = stamps.stamp(outlines, text, font, QPen(Qt::white, 3), QBrush(Qt::black), 0).image;
    // Each of the four differs from the first in one respect only: fill colour, fraction or pen.
    // Leaving any of these out of the key would merge two entries and return the wrong image.
    QCOMPARE(stamps.count(), 4);
    QVERIFY(black != red);
    QVERIFY(black != shifted);
    QVERIFY(haloed.width() > black.width());
    QCOMPARE(stamps.stamp(outlines, text, font, noPen, QBrush(Qt::black), 0).image, black);
}

void TestQMFTextOutlineCache::stampsDroppedOverBudget()
{
    const QFont font = labelFont(12);
    const QBrush brush(Qt::black);
    QMFTextOutlineCache outlines;
    QMFTextStampCache probe;
    const QStringList texts {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14")};
    // The budget counts image bytes. They are measured with a separate cache, which also provides
    // the reference images further down.
    int bytes = 0;
    for (const QString &text : texts)
        bytes += int(probe.stamp(outlines, text, font, Qt::NoPen, brush, 0).image.sizeInBytes());

    // Room for all but one byte of the three: the least recently used goes.
    QMFTextStampCache stamps(bytes - 1);
    // Text 0 is used again before text 2 arrives, which leaves text 1 as the one to drop.
    for (const int index : {0, 1, 0, 2})
        stamps.stamp(outlines, texts.at(index), font, Qt::NoPen, brush, 0);
    QCOMPARE(stamps.count(), 2);
    const QImage *kept = &stamps.stamp(outlines, texts.at(0), font, Qt::NoPen, brush, 0).image;
    QCOMPARE(stamps.count(), 2);
    QCOMPARE(*kept, probe.stamp(outlines, texts.at(0), font, Qt::NoPen, brush, 0).image);
    // Over any budget, a stamp is still drawn, just not kept.
    QMFTextStampCache tiny(64);
    // 64 bytes are too few for this image, so the stamp is handed out without being stored and the
    // count stays at zero.
    QCOMPARE(tiny.stamp(outlines, QStringLiteral("10"), font, Qt::NoPen, brush, 0).image,
             probe.stamp(outlines, QStringLiteral("10"), font, Qt::NoPen, brush, 0).image);
    QCOMPARE(tiny.count(), 0);
}

void TestQMFTextOutlineCache::onlyPlainColoursStamped()
{
    const QPen solid(Qt::white, 2);
    QVERIFY(QMFTextStampCache::canStamp(Qt::NoPen, QBrush(Qt::black)));
    QVERIFY(QMFTextStampCache::canStamp(solid, QBrush()));
    QVERIFY(!QMFTextStampCache::canStamp(QPen(Qt::white, 2, Qt::DashLine), QBrush()));
    // A texture or gradient takes its colour from where it is painted, so an image made for one
    // place would not suit another. The check has to look at the pen's brush as well as the fill.
    QVERIFY(!QMFTextStampCache::canStamp(QPen(QBrush(QImage(4, 4, QImage::Format_ARGB32)), 2), QBrush()));
    QVERIFY(!QMFTextStampCache::canStamp(solid, QBrush(QLinearGradient(0, 0, 10, 0))));
}

QTEST_MAIN(TestQMFTextOutlineCache)
#include "tst_qmftextoutlinecache.moc"
