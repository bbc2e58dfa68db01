// The geo-service plugin derives from Qt Location's tiled-map engine. This test
// proves that the private headers match the installed library: a minimal
// subclass compiles, links and is constructed.

#include <QtLocation/private/qgeotiledmappingmanagerengine_p.h>
#include <QtTest>

namespace {

class MinimalTiledEngine : public QGeoTiledMappingManagerEngine
{
public:
    MinimalTiledEngine()
    {
        setTileSize(QSize(256, 256));
    }
};

} // namespace

class TestQtLocationPrivate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subclassIsUsable()
    {
        MinimalTiledEngine engine;
        QCOMPARE(engine.tileSize(), QSize(256, 256));
        QCOMPARE(engine.tileFetcher(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestQtLocationPrivate)
#include "tst_qtlocation_private.moc"
