// The shading of hillshade tiles from height grids: the shade of a slope in
// each direction, the smoothing of a flat area with the usual filter factors
// and with an unusable stored one, and the tile's size, format and PNG.

#include "HillshadeTileMaker.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include <functional>

namespace {

/// A (size + 2)² grid from @p height(row, column), rows from the north.
QVector<float> grid(int tileSize, const std::function<float(int, int)> &height)
{
    const int n = tileSize + 2;
    QVector<float> heights(n * n);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column)
            heights[row * n + column] = height(row, column);
    }
    return heights;
}

int alphaAt(const QImage &tile, int x, int y)
{
    return qAlpha(tile.pixel(x, y));
}

} // namespace

class TestHillshadeTileMaker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slopesShadeByTheirDirection_data()
    {
        QTest::addColumn<float>("west");
        QTest::addColumn<float>("east");
        QTest::addColumn<float>("north");
        QTest::addColumn<float>("south");
        QTest::addColumn<int>("shade");
        QTest::newRow("flat") << 100.f << 100.f << 100.f << 100.f << 5;
        QTest::newRow("west higher") << 110.f << 100.f << 100.f << 100.f << 143;
        QTest::newRow("east higher") << 100.f << 110.f << 100.f << 100.f << 1;
        QTest::newRow("north higher") << 100.f << 100.f << 110.f << 100.f << 143;
        QTest::newRow("south higher") << 100.f << 100.f << 100.f << 110.f << 1;
        // Facing the light from the north-east: the brightest shade there is.
        QTest::newRow("facing the light") << 400.f << 0.f << 400.f << 0.f << 254;
    }

    void slopesShadeByTheirDirection()
    {
        QFETCH(float, west);
        QFETCH(float, east);
        QFETCH(float, north);
        QFETCH(float, south);
        QFETCH(int, shade);
        QCOMPARE(int(HillshadeTileMaker::shadeValue(west, east, north, south)), shade);
    }

    void flatAreasAreSmoothedByTheFilterFactor_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("firstRowAndColumn");
        QTest::addColumn<int>("inside");
        QTest::newRow("32") << 32 << 2 << 1;
        QTest::newRow("16 keeps the shade") << 16 << 5 << 5;
        // The settings page offers 16 to 64; anything below 1 must not reach the division.
        QTest::newRow("0 counts as 32") << 0 << 2 << 1;
        QTest::newRow("-5 counts as 32") << -5 << 2 << 1;
    }

    void flatAreasAreSmoothedByTheFilterFactor()
    {
        QFETCH(int, factor);
        QFETCH(int, firstRowAndColumn);
        QFETCH(int, inside);
        const int size = 16;
        const QImage tile = HillshadeTileMaker::shadeTile(grid(size, [](int, int) { return 812.f; }), size, factor);
        QCOMPARE(tile.size(), QSize(size, size));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int expected = x == 0 || y == 0 ? firstRowAndColumn : inside;
                QVERIFY2(alphaAt(tile, x, y) == expected, qPrintable(QStringLiteral("pixel %1,%2: %3")
                                                                         .arg(x).arg(y).arg(alphaAt(tile, x, y))));
                QCOMPARE(qRed(tile.pixel(x, y)) + qGreen(tile.pixel(x, y)) + qBlue(tile.pixel(x, y)), 0);
            }
        }
    }

    void theTileIsBlackWithTheShadeAsAlpha()
    {
        // The west half rises westwards (lit), the east half eastwards (dark).
        const int size = 256;
        const QImage tile = HillshadeTileMaker::shadeTile(
            grid(size, [](int, int column) { return float(std::abs(column - 129) * 10); }), size, 16);
        QCOMPARE(tile.format(), QImage::Format_RGBA8888);
        // Near the top: the smoothing in place carries the ridge's influence
        // one column westwards per row.
        QCOMPARE(alphaAt(tile, 40, 10), 169);
        QCOMPARE(alphaAt(tile, 200, 10), 1);

        const QByteArray png = HillshadeTileMaker::encodeTile(tile);
        QBuffer buffer;
        buffer.setData(png);
        QImageReader reader(&buffer, "png");
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage read = reader.read().convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(read.size(), QSize(size, size));
        QCOMPARE(read, tile);
    }

    void gridsOfTheWrongSizeGiveNoTile()
    {
        QVERIFY(HillshadeTileMaker::shadeTile(QVector<float>(10, 0.f), 256, 32).isNull());
        QVERIFY(HillshadeTileMaker::shadeTile({}, 0, 32).isNull());
    }
};

QTEST_GUILESS_MAIN(TestHillshadeTileMaker)
#include "tst_hillshadetilemaker.moc"
