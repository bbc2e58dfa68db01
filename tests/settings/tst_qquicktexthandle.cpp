/*
 * Checks the text handle's properties, change signals and drawing without a window or a scene. The
 * drawing tests set up a handle, let render() call its paint method on an image, and then either
 * look at single pixels or compare whole images. Probe positions are given in units of scale 1 and
 * multiplied by the row's scale, so one table serves every size. The implicit size depends on the
 * scale factor having been assigned, which is why the tests set it before they check the size.
 */
#include "QQuickTextHandle.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Opaque, so the premultiplied image keeps it without loss and a filled pixel can be compared
// exactly. The three channels differ, so swapped channels would show.
const QColor bulbColor(0, 128, 255);

/// The handle painted through its paint path onto a transparent image.
QImage render(QQuickTextHandle &handle)
{
    // 40 units a side is more than the 28 by 34 of the implicit size, so paint that strays past
    // the right or lower edge still lands in the image.
    const int side = qRound(40 * handle.scaleFactor());
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill the Empty probes would read random
    // pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A painter made by hand knows nothing of the item's antialiasing property, so it is carried
    // over here.
    painter.setRenderHint(QPainter::Antialiasing, handle.antialiasing());
    // The painter is handed over unscaled; the handle has to apply its scale factor itself.
    handle.paint(&painter);
    return image;
}

enum class Expect { Fill, Shadow, Empty };

/// Probe points in drawing units, well inside or outside the shapes.
struct Probe
{
    const char *what;
    QPointF unitPoint;
    Expect expect;
};

} // namespace

// Lets a QVector of probes travel through a test column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Probe)

class TestQQuickTextHandle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void implicitSize_data();
    void implicitSize();
    void settersEmitOnlyOnChange();
    void pixels_data();
    void pixels();
    void drawingIgnoresItemSize();
};

void TestQQuickTextHandle::initialState()
{
    QQuickTextHandle handle;
    QVERIFY(!handle.color().isValid());
    QCOMPARE(handle.type(), QQuickTextHandle::CursorHandle);
    QVERIFY(handle.antialiasing());
    // No size exists until a scale factor is assigned; implicitSize() checks that the first
    // assignment brings it.
    QCOMPARE(handle.implicitWidth(), 0.0);
    QCOMPARE(handle.implicitHeight(), 0.0);
}

void TestQQuickTextHandle::implicitSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("1") << 1.0 << QSizeF(28, 34);
    // 34 * 1.25 is 42.5 and becomes 43, while 28 * 1.25 is exactly 35.
    QTest::newRow("1.25 rounds half up") << 1.25 << QSizeF(35, 43);
    QTest::newRow("1.5") << 1.5 << QSizeF(42, 51);
    QTest::newRow("2") << 2.0 << QSizeF(56, 68);
}

void TestQQuickTextHandle::implicitSize()
{
    QFETCH(double, scale);
    QFETCH(QSizeF, size);

    // The interface's first assignment sets the size even when it is 1.
    QQuickTextHandle handle;
    QSignalSpy spy(&handle, &QQuickTextHandle::scaleFactorChanged);
    // Set by name through the meta-object, so this also fails if the property is renamed or loses
    // its setter.
    QVERIFY(handle.setProperty("scaleFactor", scale));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QSizeF(handle.implicitWidth(), handle.implicitHeight()), size);

    // Neither type nor colour may alter the size.
    handle.setType(QQuickTextHandle::SelectionHandle);
    handle.setColor(Qt::red);
    QCOMPARE(QSizeF(handle.implicitWidth(), handle.implicitHeight()), size);
}

void TestQQuickTextHandle::settersEmitOnlyOnChange()
{
    QQuickTextHandle handle;
    QSignalSpy typeSpy(&handle, &QQuickTextHandle::typeChanged);
    QSignalSpy colorSpy(&handle, &QQuickTextHandle::colorChanged);
    QSignalSpy scaleSpy(&handle, &QQuickTextHandle::scaleFactorChanged);

    handle.setScaleFactor(1.0);
    handle.setScaleFactor(1.0);
    QCOMPARE(scaleSpy.count(), 1);
    handle.setScaleFactor(1.0000001); // exact comparison: a change
    QCOMPARE(scaleSpy.count(), 2);
    // 28 * 1.0000001 is rounded back to 28: the signal fires although the size stays the same.
    QCOMPARE(handle.implicitWidth(), 28.0);

    handle.setType(QQuickTextHandle::CursorHandle);
    QCOMPARE(typeSpy.count(), 0);
    QVERIFY(handle.setProperty("type", QQuickTextHandle::SelectionHandle));
    QCOMPARE(typeSpy.count(), 1);

    // The colour starts out invalid, so assigning another invalid one is no change.
    handle.setColor(QColor());
    QCOMPARE(colorSpy.count(), 0);
    handle.setColor(bulbColor);
    handle.setColor(bulbColor);
    QCOMPARE(colorSpy.count(), 1);
    QCOMPARE(handle.color(), bulbColor);
}

void TestQQuickTextHandle::pixels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QVector<Probe>>("probes");

    // Cursor: stem x 1..3, bulb about x 0.6..13.3, y 17.9..30.2; shadow 2 lower.
    const QVector<Probe> cursor{{"stem top", {2, 1}, Expect::Fill},
                                {"stem", {2, 12}, Expect::Fill},
                                {"bulb", {7, 25}, Expect::Fill},
                                {"shadow under bulb", {7, 31.2}, Expect::Shadow},
                                {"below shadow", {7, 33.2}, Expect::Empty},
                                {"right of stem", {6, 5}, Expect::Empty},
                                {"right half", {22, 25}, Expect::Empty}};
    // Selection: the cursor mirrored, stem x 26..28, bulb 16 units to the right.
    const QVector<Probe> selection{{"stem top", {27, 1}, Expect::Fill},
                                   {"stem", {27, 12}, Expect::Fill},
                                   {"bulb", {22, 25}, Expect::Fill},
                                   {"shadow under bulb", {22, 31.2}, Expect::Shadow},
                                   {"below shadow", {22, 33.2}, Expect::Empty},
                                   {"left of stem", {23, 5}, Expect::Empty},
                                   {"left half", {7, 25}, Expect::Empty},
                                   {"cursor stem place", {2, 12}, Expect::Empty}};
    for (double scale : {1.0, 2.0}) {
        QTest::addRow("cursor x%g", scale) << int(QQuickTextHandle::CursorHandle) << scale << cursor;
        QTest::addRow("selection x%g", scale)
            << int(QQuickTextHandle::SelectionHandle) << scale << selection;
        // The type column is an int so that a bare 2 can be passed; it must draw the cursor's
        // shapes.
        QTest::addRow("type 2 x%g", scale) << 2 << scale << cursor;
    }
}

void TestQQuickTextHandle::pixels()
{
    QFETCH(int, type);
    QFETCH(double, scale);
    QFETCH(QVector<Probe>, probes);

    QQuickTextHandle handle;
    handle.setType(static_cast<QQuickTextHandle::TextHandleType>(type));
    handle.setColor(bulbColor);
    handle.setScaleFactor(scale);
    const QImage image = render(handle);

    for (const Probe &probe : probes) {
        // toPoint() rounds to the nearest pixel: {7, 31.2} becomes (7, 31) at scale 1 and (14, 62)
        // at scale 2. Both lie below the bulb's edge at 30.2 units and above the shadow's at 32.2.
        const QPoint pixel = (probe.unitPoint * scale).toPoint();
        const QRgb rgb = image.pixel(pixel);
        // QVERIFY2 shows just this text on failure, so it names the probe and the pixel.
        const QByteArray where = QByteArray(probe.what) + " at " + QByteArray::number(pixel.x()) + ","
                                 + QByteArray::number(pixel.y());
        switch (probe.expect) {
        case Expect::Fill:
            QVERIFY2(QColor::fromRgba(rgb) == bulbColor, where.constData());
            break;
        case Expect::Shadow:
            // Black at alpha 38 of 255 over a transparent background.
            QVERIFY2(qAbs(qAlpha(rgb) - 38) <= 1 && qRed(rgb) == 0 && qGreen(rgb) == 0
                         && qBlue(rgb) == 0,
                     where.constData());
            break;
        case Expect::Empty:
            QVERIFY2(qAlpha(rgb) == 0, where.constData());
            break;
        }
    }
}

void TestQQuickTextHandle::drawingIgnoresItemSize()
{
    QQuickTextHandle handle;
    handle.setColor(bulbColor);
    handle.setScaleFactor(2);
    const QImage natural = render(handle);
    // Far smaller than the drawing, which at scale 2 is 56 by 68. A paint method that fitted
    // itself to the item's size would give a different image.
    handle.setSize(QSizeF(5, 7));
    QCOMPARE(render(handle), natural);
    QCOMPARE(handle.implicitWidth(), 56.0);
}

QTEST_MAIN(TestQQuickTextHandle)
#include "tst_qquicktexthandle.moc"
