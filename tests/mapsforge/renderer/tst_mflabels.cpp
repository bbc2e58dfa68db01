// Label containers: boundaries, clash rules, equality and drawing; the Qt caption's box and drawing.
#include "MFSymbolContainer.h"
#include "MFWayTextContainer.h"
#include "QMFGraphicFactory.h"
#include "QMFPaint.h"
#include "QMFPointTextContainer.h"
#include "RecordingGraphics.h"

#include <QFontDatabase>
#include <QtTest>

using Label = QSharedPointer<MFMapElementContainer>;
// These types are used as table columns, which store values in QVariant. Each needs its
// declaration at global scope, ahead of the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(Label)
Q_DECLARE_METATYPE(MFRectangle)
Q_DECLARE_METATYPE(MFPosition::Position)

namespace {

// A bitmap that knows just its size is enough here, as boundaries and clashes depend on width and
// height, not on pixels.
Label symbol(double x, double y, int width, int height, MFDisplay::Display display = MFDisplay::IFSPACE,
             int priority = 0, bool alignCenter = true)
{
    return Label(new MFSymbolContainer(MFPoint(x, y), display, priority,
                                       QSharedPointer<MFBitmap>(new SizedBitmap(width, height)), 0, alignCenter));
}

// Goes through the Qt factory but with a paint of fixed measures, 6 pixels a letter and 10 high,
// so "Elm" covers 18 × 10 around its anchor on any machine. The maximum width of 1000 keeps these
// short texts on one line.
Label caption(double x, double y, const QString &text, MFDisplay::Display display = MFDisplay::IFSPACE,
              int priority = 0)
{
    QSharedPointer<MFPaint> paint(new FixedPaint);
    return QMFGraphicFactory().createPointTextContainer(MFPoint(x, y), display, priority, text, paint,
                                                       QSharedPointer<MFPaint>(), QSharedPointer<MFSymbolContainer>(),
                                                       MFPosition::CENTER, 1000);
}

// The box of such a label comes from its two ends and the text height passed in, not from the
// measured width of "Way".
Label wayText(const MFPoint &from, const MFPoint &to, double textHeight)
{
    return Label(new MFWayTextContainer(from, to, MFDisplay::IFSPACE, 0, QStringLiteral("Way"),
                                        QSharedPointer<MFPaint>(new FixedPaint), QSharedPointer<MFPaint>(), textHeight));
}

// A real Qt paint, for the test that depends on true font measurements and line breaking. The
// other tests use FixedPaint, whose sizes can be worked out by hand.
QSharedPointer<MFPaint> qtPaint(int color, float size = 12)
{
    QSharedPointer<MFPaint> paint = QMFGraphicFactory().createPaint();
    paint->setColor(color);
    paint->setTextSize(size);
    return paint;
}

} // namespace

// QtTest calls initTestCase() once before the others and joins each slot to the _data slot of the
// same name. The names are thus part of how the tests work.
class TestMFLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void absoluteBoundaries_data();
    void absoluteBoundaries();
    void clashes_data();
    void clashes();
    void orderAndEquality();
    void drawingOrderIsTotal();
    void symbolDrawing();
    void wayTextDrawingRestoresFilteredColours();
    void captionBoundaryByPosition_data();
    void captionBoundaryByPosition();
    void captionWrapping();
    void captionDrawing_data();
    void captionDrawing();
};

void TestMFLabels::initTestCase()
{
    // Fixes the font before any text is measured, so results depend less on the default font of
    // the machine. The application object that setFont acts on is already made by QTEST_MAIN.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
}

void TestMFLabels::absoluteBoundaries_data()
{
    QTest::addColumn<Label>("label");
    QTest::addColumn<MFRectangle>("expected");
    // Centred, the 20 × 10 bitmap reaches 10 to each side and 5 up and down from (100, 100); by
    // its corner, it starts at the anchor and extends right and down.
    QTest::newRow("centred symbol") << symbol(100, 100, 20, 10) << MFRectangle(90, 95, 110, 105);
    QTest::newRow("symbol by its corner") << symbol(100, 100, 20, 10, MFDisplay::IFSPACE, 0, false)
                                          << MFRectangle(100, 100, 120, 110);
    // Without any size the box shrinks to the anchor itself. It still has to intersect itself in
    // the check below.
    QTest::newRow("zero-size symbol") << symbol(7, 8, 0, 0) << MFRectangle(7, 8, 7, 8);
    QTest::newRow("horizontal way text") << wayText(MFPoint(10, 50), MFPoint(110, 50), 12)
                                         << MFRectangle(10, 44, 110, 56);
    // Half the text height is added above and below whatever the direction: 10 - 6 = 4 and 90 + 6
    // = 96. The sides are not widened, so a vertical name has a box of width 0.
    QTest::newRow("vertical way text") << wayText(MFPoint(10, 10), MFPoint(10, 90), 12) << MFRectangle(10, 4, 10, 96);
    // The ends are sorted for the box, so the direction of the way does not matter: y runs from 50
    // - 1 to 60 + 1.
    QTest::newRow("way text backwards") << wayText(MFPoint(110, 60), MFPoint(10, 50), 2)
                                        << MFRectangle(10, 49, 110, 61);
}

void TestMFLabels::absoluteBoundaries()
{
    QFETCH(Label, label);
    QFETCH(MFRectangle, expected);
    QCOMPARE(label->getBoundaryAbsolute(), expected);
    QVERIFY(label->intersects(expected));
}

void TestMFLabels::clashes_data()
{
    QTest::addColumn<Label>("kept");
    QTest::addColumn<Label>("candidate");
    QTest::addColumn<bool>("clash");

    QTest::newRow("overlapping") << symbol(100, 100, 20, 20) << symbol(110, 110, 20, 20) << true;
    // One box ends at x = 110 where the other begins, and touching counts as a clash. One pixel
    // further, at 121, the boxes are apart.
    QTest::newRow("sharing an edge") << symbol(100, 100, 20, 20) << symbol(120, 100, 20, 20) << true;
    QTest::newRow("apart") << symbol(100, 100, 20, 20) << symbol(121, 100, 20, 20) << false;
    // One ALWAYS label is enough to rule out a clash by overlap, whichever of the two asks. This
    // and the next row check both directions.
    QTest::newRow("always over another") << symbol(100, 100, 20, 20, MFDisplay::ALWAYS) << symbol(100, 100, 20, 20)
                                         << false;
    QTest::newRow("another over always") << symbol(100, 100, 20, 20) << symbol(100, 100, 20, 20, MFDisplay::ALWAYS)
                                         << false;
    QTest::newRow("zero-size inside") << symbol(100, 100, 20, 20) << symbol(105, 95, 0, 0) << true;
    // Captions with the same text clash by distance, even when their boxes are far apart and even
    // when both are ALWAYS, so this rule comes before the display rule. 150 pixels is too near,
    // 200 is far enough.
    QTest::newRow("same text 150 away, always") << caption(0, 0, "Elm", MFDisplay::ALWAYS)
                                                << caption(150, 0, "Elm", MFDisplay::ALWAYS) << true;
    QTest::newRow("same text 200 away") << caption(0, 0, "Elm") << caption(200, 0, "Elm") << false;
    // Texts are compared with case, so "elm" is a different text and only the boxes count. At 100
    // pixels apart, boxes 18 wide do not meet.
    QTest::newRow("other case 100 away") << caption(0, 0, "Elm") << caption(100, 0, "elm") << false;
    QTest::newRow("different texts, same spot") << caption(0, 0, "Elm") << caption(0, 0, "Oak") << true;
    QTest::newRow("different texts apart") << caption(0, 0, "Elm") << caption(0, 40, "Oak") << false;
    // The distance rule needs text on both sides. A symbol has none, so the boxes decide: -1 to 1
    // against 91 to 109.
    QTest::newRow("symbol against caption of its name") << symbol(0, 0, 2, 2) << caption(100, 0, "Elm") << false;
}

void TestMFLabels::clashes()
{
    QFETCH(Label, kept);
    QFETCH(Label, candidate);
    QFETCH(bool, clash);
    // The label already kept is asked about the candidate, the direction in which a selection
    // would go through its labels.
    QCOMPARE(kept->clashesWith(candidate), clash);
}

void TestMFLabels::orderAndEquality()
{
    const Label low = symbol(0, 0, 4, 4, MFDisplay::IFSPACE, 5);
    const Label high = symbol(0, 0, 4, 4, MFDisplay::IFSPACE, 7);
    // The sign follows priority: lower compares as less. The two comparison functions sort in
    // opposite directions, highest first for dsc and lowest first for asc.
    QCOMPARE(low->compareTo(high.data()), -1);
    QCOMPARE(high->compareTo(low.data()), 1);
    QVERIFY(*low < *high);
    QVERIFY(MFMapElementContainer::compare_priority_dsc(high, low));
    QVERIFY(MFMapElementContainer::compare_priority_asc(low, high));

    // Symbols are equal only when they hold the same bitmap object.
    const QSharedPointer<MFBitmap> bitmap(new SizedBitmap(4, 4));
    // a and b differ in display, angle and alignment, yet count as equal because point, priority
    // and bitmap object agree. c has a bitmap of the same size but another object, so it differs.
    const MFSymbolContainer a(MFPoint(1, 2), MFDisplay::ALWAYS, 3, bitmap, 0, true);
    const MFSymbolContainer b(MFPoint(1, 2), MFDisplay::IFSPACE, 3, bitmap, 1, false);
    const MFSymbolContainer c(MFPoint(1, 2), MFDisplay::ALWAYS, 3, QSharedPointer<MFBitmap>(new SizedBitmap(4, 4)), 0,
                              true);
    QVERIFY(a == b);
    // Equal objects must have equal hashes, or a hash set could hold both.
    QCOMPARE(a.hashCode(), b.hashCode());
    QVERIFY(!(a == c));
    // a and b each took a reference on the shared bitmap; c counts on its own.
    QCOMPARE(static_cast<SizedBitmap *>(bitmap.data())->references, 2);

    // Captions also need the same text.
    QVERIFY(caption(1, 2, "Elm")->equals(caption(1, 2, "Elm").data()));
    QVERIFY(!caption(1, 2, "Elm")->equals(caption(1, 2, "Oak").data()));
    QVERIFY(!caption(1, 2, "Elm")->equals(symbol(1, 2, 4, 4).data()));
    QCOMPARE(caption(1, 2, "Elm")->hashCode(), caption(1, 2, "Elm")->hashCode());
}

void TestMFLabels::drawingOrderIsTotal()
{
    // Labels of equal priority are drawn in one order whatever order they come in.
    QList<Label> labels = {caption(5, 5, "B"), caption(5, 1, "A"), symbol(1, 9, 2, 2), caption(5, 5, "A"),
                           symbol(0, 0, 2, 2, MFDisplay::IFSPACE, -1)};
    QList<Label> reversed(labels.crbegin(), labels.crend());
    std::sort(labels.begin(), labels.end(), MFMapElementContainer::compare_drawing_order);
    std::sort(reversed.begin(), reversed.end(), MFMapElementContainer::compare_drawing_order);
    // Shared pointers compare by address, so this demands the very same objects in the same
    // places. Lower priorities are drawn first, hence -1 at the front.
    QCOMPARE(labels, reversed);
    QCOMPARE(labels.first()->getPriority(), -1);
}

void TestMFLabels::symbolDrawing()
{
    const QSharedPointer<RecordingCanvas> canvas(new RecordingCanvas);
    const QSharedPointer<RecordingMatrix> matrix(new RecordingMatrix);
    const QSharedPointer<MFBitmap> bitmap(new SizedBitmap(20, 10));
    // Stands for what an earlier label left in a reused matrix. Drawing has to reset the matrix
    // first, or this entry would show up in the comparison below.
    matrix->operations << QStringLiteral("left over");

    // The tile origin is taken off, then half the bitmap: 300.7 - 256 - 10 = 34.7 becomes 34, and
    // 400.2 - 256 - 5 = 139.2 becomes 139. The rotation turns about the bitmap's own centre, 10,5.
    MFSymbolContainer centred(MFPoint(300.7, 400.2), MFDisplay::ALWAYS, 0, bitmap, 0.5f, true);
    centred.draw(canvas, MFPoint(256, 256), matrix, MFFilter::NONE);
    QCOMPARE(matrix->operations, QStringList({"translate 34,139", "rotate 0.5 about 10,5"}));

    // Without centring nothing more is taken off, giving 44,144, and the rotation turns about the
    // corner.
    MFSymbolContainer corner(MFPoint(300, 400), MFDisplay::ALWAYS, 0, bitmap, 0.5f, false);
    corner.draw(canvas, MFPoint(256, 256), matrix, MFFilter::NONE);
    QCOMPARE(matrix->operations, QStringList({"translate 44,144", "rotate 0.5"}));

    // Left of the tile's origin: rounded down, as the tile on the left sees it one tile further on.
    MFSymbolContainer left(MFPoint(250.5, 300), MFDisplay::ALWAYS, 0, bitmap, 0, false);
    left.draw(canvas, MFPoint(256, 256), matrix, MFFilter::NONE);
    QCOMPARE(matrix->operations.first(), QStringLiteral("translate -6,44"));
    // One bitmap drawn for each of the three labels.
    QCOMPARE(canvas->calls.size(), 3);
}

void TestMFLabels::wayTextDrawingRestoresFilteredColours()
{
    const QSharedPointer<RecordingCanvas> canvas(new RecordingCanvas);
    const QSharedPointer<MFPaint> front(new FixedPaint(int(0xff000000)));
    const QSharedPointer<MFPaint> back(new FixedPaint(int(0xffffffff)));
    // On the tile the ends lie at 44.9,54 and 144,64.5, drawn with the fractions cut off. The back
    // text goes first: its white is recorded as black by the filter, followed by the black front
    // text in white.
    MFWayTextContainer label(MFPoint(300.9, 310), MFPoint(400, 320.5), MFDisplay::IFSPACE, 0, QStringLiteral("Elm"),
                             front, back, 10);
    label.draw(canvas, MFPoint(256, 256), QSharedPointer<MFMatrix>(), MFFilter::INVERT);
    QCOMPARE(canvas->calls, QStringList({"rotated Elm 44 54 144 64 #ff000000", "rotated Elm 44 54 144 64 #ffffffff"}));
    // Paints are passed as shared pointers and can serve several labels. If an inverted colour
    // stayed behind, the next drawing would invert it back.
    QCOMPARE(front->getColor(), int(0xff000000));
    QCOMPARE(back->getColor(), int(0xffffffff));
}

void TestMFLabels::captionBoundaryByPosition_data()
{
    QTest::addColumn<MFPosition::Position>("position");
    QTest::addColumn<MFRectangle>("boundary");
    // A box of 60 × 10 pixels around the anchor.
    QTest::newRow("center") << MFPosition::CENTER << MFRectangle(-30, -5, 30, 5);
    QTest::newRow("below") << MFPosition::BELOW << MFRectangle(-30, 0, 30, 10);
    QTest::newRow("below left") << MFPosition::BELOW_LEFT << MFRectangle(-60, 0, 0, 10);
    QTest::newRow("below right") << MFPosition::BELOW_RIGHT << MFRectangle(0, 0, 60, 10);
    QTest::newRow("above") << MFPosition::ABOVE << MFRectangle(-30, -10, 30, 0);
    QTest::newRow("above left") << MFPosition::ABOVE_LEFT << MFRectangle(-60, -10, 0, 0);
    QTest::newRow("above right") << MFPosition::ABOVE_RIGHT << MFRectangle(0, -10, 60, 0);
    QTest::newRow("left") << MFPosition::LEFT << MFRectangle(-60, -5, 0, 5);
    QTest::newRow("right") << MFPosition::RIGHT << MFRectangle(0, -5, 60, 5);
    // AUTO is not a place of its own, so the caption gets the default, empty rectangle. A real
    // position has to be chosen before the boundary means anything.
    QTest::newRow("auto") << MFPosition::AUTO << MFRectangle();
}

void TestMFLabels::captionBoundaryByPosition()
{
    QFETCH(MFPosition::Position, position);
    QFETCH(MFRectangle, boundary);
    // Ten letters of 6 pixels, 10 high, exactly as wide as allowed.
    const QSharedPointer<MFPaint> paint(new FixedPaint(int(0xff000000)));
    // The limit of 60 equals the text's width, which must still fit on one line; wrapping here
    // would change the height in every row.
    QMFPointTextContainer label(MFPoint(0, 0), MFDisplay::IFSPACE, 0, QStringLiteral("0123456789"), paint,
                                QSharedPointer<MFPaint>(), QSharedPointer<MFSymbolContainer>(), position, 60);
    QCOMPARE(label.getBoundary(), boundary);
}

void TestMFLabels::captionWrapping()
{
    const QSharedPointer<MFPaint> paint = qtPaint(int(0xff000000));
    const QString text = QStringLiteral("Grand Harbour Boulevard");
    // Measured with the same paint as the caption, so the limit is exact whatever the font's real
    // measurements are.
    const int width = paint->getTextWidth(text);
    // BELOW_RIGHT puts the box's top left corner on the anchor at 0,0, so its right and bottom
    // edges are the width and height themselves.
    const auto box = [&](int maxTextWidth, const QString &words) {
        return QMFPointTextContainer(MFPoint(0, 0), MFDisplay::IFSPACE, 0, words, paint, QSharedPointer<MFPaint>(),
                                     QSharedPointer<MFSymbolContainer>(), MFPosition::BELOW_RIGHT, maxTextWidth)
            .getBoundary();
    };
    // Exactly as wide as allowed: one line.
    QCOMPARE(box(width, text), MFRectangle(0, 0, width, paint->getTextHeight(text)));
    // One pixel wider: wrapped onto more lines, no wider than allowed.
    const MFRectangle wrapped = box(width - 1, text);
    QVERIFY(wrapped.getHeight() > paint->getTextHeight(text));
    QVERIFY(wrapped.getWidth() <= width - 1);
    // A single word longer than the width cannot be wrapped: the box is wider than allowed.
    QVERIFY(box(20, QStringLiteral("Unbreakable")).getWidth() > 20);
}

void TestMFLabels::captionDrawing_data()
{
    QTest::addColumn<MFPosition::Position>("position");
    // The distance from the anchor down to the baseline, which lies on the lower edge of the 10
    // pixel high box: 10 for a box below, 5 for a centred one and 0 for one above.
    QTest::addColumn<int>("baselineOffset");
    QTest::newRow("below") << MFPosition::BELOW << 10;
    QTest::newRow("center") << MFPosition::CENTER << 5;
    QTest::newRow("above right") << MFPosition::ABOVE_RIGHT << 0;
}

void TestMFLabels::captionDrawing()
{
    QFETCH(MFPosition::Position, position);
    QFETCH(int, baselineOffset);
    const QSharedPointer<RecordingCanvas> canvas(new RecordingCanvas);
    const QSharedPointer<MFPaint> front(new FixedPaint(int(0xff000000)));
    const QSharedPointer<MFPaint> back(new FixedPaint(int(0xff202020)));
    QMFPointTextContainer label(MFPoint(300.6, 300.6), MFDisplay::IFSPACE, 0, QStringLiteral("Elm"), front, back,
                                QSharedPointer<MFSymbolContainer>(), position, 100);
    label.draw(canvas, MFPoint(256, 256), QSharedPointer<MFMatrix>(), MFFilter::INVERT);
    // 300.6 - 256 = 44.6, and the offset is added before the fraction is cut off: 54, 49 and 44
    // for the three rows. The x of 44 stays the same in each row, since the text is centred by the
    // drawing or set from the anchor.
    const int y = int(44.6f + float(baselineOffset));
    // Halo first, then letters, both inverted for the drawing and restored afterwards.
    QCOMPARE(canvas->calls, QStringList({QStringLiteral("text Elm 44 %1 #ffdfdfdf").arg(y),
                                         QStringLiteral("text Elm 44 %1 #ffffffff").arg(y)}));
    QCOMPARE(front->getColor(), int(0xff000000));
    QCOMPARE(back->getColor(), int(0xff202020));

    // Invisible paints draw nothing but still take up room.
    canvas->calls.clear();
    // Alpha 0 in the front paint and no back paint leaves nothing to draw. The boundary still has
    // to be valid, so that such a caption can hold its place against others.
    QMFPointTextContainer invisible(MFPoint(300, 300), MFDisplay::IFSPACE, 0, QStringLiteral("Elm"),
                                    QSharedPointer<MFPaint>(new FixedPaint(0x00ffffff)), QSharedPointer<MFPaint>(),
                                    QSharedPointer<MFSymbolContainer>(), position, 100);
    invisible.draw(canvas, MFPoint(256, 256), QSharedPointer<MFMatrix>(), MFFilter::NONE);
    QVERIFY(canvas->calls.isEmpty());
    QVERIFY(invisible.getBoundaryAbsolute().isValid());
}

// Creates the application object before the tests run, which fonts and text measurement need. The
// moc output is included after it because the class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestMFLabels)
#include "tst_mflabels.moc"
