/*
 * Shows overlay features in a real window and judges them by the colours of single pixels.
 * feature() makes the C++ object, create() has the scene build an item for it, and pixel() with
 * colourNow() turn a coordinate into the colour seen there. The tests share the window and the
 * feature list and must run in the order of their declaration: the first draws the shapes, the
 * second clicks on them and the third unloads two of them.
 */
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "QuickClicks.h"

#include <GlobalImageProvider.h>
#include <GlobalSettings.h>
#include <MapOverlayObject.h>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The overlay map items on a real QML Map, checked by their pixels.
class TestOverlayItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void featuresAreDrawnWhereTheyBelong();
    void clicksOpenTheDetails();
    void unloadedFeaturesLeaveOrNeverCome();

private:
    MapOverlayObject *feature(qint64 id, double minLat, double minLon, double maxLat, double maxLon,
                              MapOverlayObject::MapOverlayShapeType type, const QString &shape,
                              const QString &stroke, const QString &fill, const QString &icon = QString(),
                              const QString &name = QString());
    QQuickItem *create(MapOverlayObject *object);
    QPoint pixel(double latitude, double longitude);
    /// The colour (RGB) the view shows at @p point in a picture taken now.
    QRgb colourNow(const QPoint &point);

    std::unique_ptr<QQuickView> m_view;
    // Belongs to the QML engine once addImageProvider() has been called, so it is not deleted
    // here.
    GlobalImageProvider *m_images = nullptr;
    // Owned by this class and filled by feature() in the order of the calls. As the ids count up
    // from 1, the feature with id 3 is at index 2.
    QList<MapOverlayObject *> m_features;
};

void TestOverlayItems::initTestCase()
{
    // The type, the image provider and the context property are set up before setSource(), because
    // the scene's imports and bindings are resolved while it loads.
    qmlRegisterType<MapOverlayObject>("eu.ombrelin", 1, 0, "MapOverlayObject");
    m_view = std::make_unique<QQuickView>();
    m_images = new GlobalImageProvider();
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    m_images->insertImage(QStringLiteral("img_a%20bred"), red);
    m_view->engine()->addImageProvider(QStringLiteral("buffered"), m_images);
    m_view->rootContext()->setContextProperty(QStringLiteral("GlobalSettings"), GlobalSettings::getInstance());
    // Fixed values keep the marker's size, and so the pixels it covers, independent of whatever
    // the settings held before.
    GlobalSettings::getInstance()->set_waypointSize(50);
    GlobalSettings::getInstance()->set_waypointScaleFactor(1.0);
    // The scene imports the window's components from the source tree.
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(OVERLAY_SCENE)));
    // The view can fail to be ready without having an error to report, so the list is checked
    // before first() is called on it.
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString()
                                                                  : m_view->errors().first().toString()));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), BusyMachine::TimeoutMs));
}

void TestOverlayItems::cleanupTestCase()
{
    // Destroying a feature signals that it is unloaded, so the features go first, while the view
    // and its items still exist to react. The view then takes its engine and the image provider
    // with it.
    qDeleteAll(m_features);
    m_view.reset();
}

// The returned pointer is only for use: m_features keeps the object until cleanupTestCase().
MapOverlayObject *TestOverlayItems::feature(qint64 id, double minLat, double minLon, double maxLat, double maxLon,
                                            MapOverlayObject::MapOverlayShapeType type, const QString &shape,
                                            const QString &stroke, const QString &fill, const QString &icon,
                                            const QString &name)
{
    auto *object = new MapOverlayObject(id, minLat, minLon, maxLat, maxLon, type, MapOverlayShapeGeometry(shape),
                                        name, QString(), QString(), icon, stroke, fill, 0, 20);
    m_features.append(object);
    return object;
}

QQuickItem *TestOverlayItems::create(MapOverlayObject *object)
{
    QVariant item;
    QObject *items = m_view->rootObject()->property("items").value<QObject *>();
    // Functions written in QML take and return QVariant when called from C++, so the feature and
    // the result are wrapped; with other types the call would not find the function.
    QMetaObject::invokeMethod(items, "create", Q_RETURN_ARG(QVariant, item),
                              Q_ARG(QVariant, QVariant::fromValue(object)));
    // Gives null if the scene made no item, which the last test relies on.
    return item.value<QQuickItem *>();
}

QPoint TestOverlayItems::pixel(double latitude, double longitude)
{
    QVariant point;
    QMetaObject::invokeMethod(m_view->rootObject(), "pixelOf", Q_RETURN_ARG(QVariant, point),
                              Q_ARG(QVariant, latitude), Q_ARG(QVariant, longitude));
    return point.toPointF().toPoint();
}

QRgb TestOverlayItems::colourNow(const QPoint &point)
{
    const QImage image = m_view->grabWindow();
    const qreal ratio = image.devicePixelRatio();
    // On a dense screen the picture has more pixels than the window has units: at a ratio of 2 the
    // point (100, 50) is read at (200, 100). The mask removes the alpha byte, so that red compares
    // as 0xff0000.
    return QColor(image.pixel(int(point.x() * ratio), int(point.y() * ratio))).rgb() & 0xffffff;
}

void TestOverlayItems::featuresAreDrawnWhereTheyBelong()
{
    QVERIFY(create(feature(1, 45, 10, 45, 10, MapOverlayObject::Shape_Marker, QString(), QString(), QString(),
                           QStringLiteral("image://buffered/img_a%20bred"))));
    QVERIFY(create(feature(2, 45.5, 9, 45.5, 11, MapOverlayObject::Shape_Line, QStringLiteral("45.5,9,45.5,11"),
                           QStringLiteral("#0000ff"), QString())));
    QVERIFY(create(feature(3, 44, 10.5, 44.5, 11, MapOverlayObject::Shape_Rectangle, QString(),
                           QStringLiteral("#000000"), QStringLiteral("#00ff00"), QString(), QStringLiteral("Meadow"))));
    QVERIFY(create(feature(4, 44, 9, 44.5, 9.5, MapOverlayObject::Shape_Circle, QString(),
                           QStringLiteral("#000000"), QStringLiteral("#ffff00"))));
    QVERIFY(create(feature(5, 44.8, 10.6, 45.2, 11.2, MapOverlayObject::Shape_Polygon,
                           QStringLiteral("44.8,10.6,45.2,10.9,44.8,11.2"), QStringLiteral("#000000"),
                           QStringLiteral("#ff00ff"))));
    // The items take their places, and the marker its image, on the next frames.
    QTRY_COMPARE(colourNow(pixel(45, 10)), 0xff0000u);          // the marker's icon
    // Each attempt evaluates the whole expression again and so takes a new picture, until the
    // colour matches or the time runs out.
    QTRY_COMPARE(colourNow(pixel(45.5, 10)), 0x0000ffu);        // on the line
    QTRY_COMPARE(colourNow(pixel(44.25, 10.75)), 0x00ff00u);    // inside the rectangle
    QTRY_COMPARE(colourNow(pixel(44.25, 9.25)), 0xffff00u);     // inside the circle
    // The triangle has its base at latitude 44.8 and its tip at 45.2, longitude 10.9. The point
    // lies straight below the tip, 0.15 degrees above the base, and so well inside.
    QTRY_COMPARE(colourNow(pixel(44.95, 10.9)), 0xff00ffu);     // inside the polygon
    // A single look is enough, as the shapes around it have already been seen in place.
    QCOMPARE(colourNow(pixel(44.7, 9.8)), 0xffffffu);           // the map between them
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    m_view->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/overlay-items.png"));
}

void TestOverlayItems::clicksOpenTheDetails()
{
    QQuickItem *scene = m_view->rootObject();
    // pixel() gives window coordinates, while clickAt() is given a point in the scene item's own,
    // hence the conversion. The click lands in the middle of the rectangle, which has the name
    // Meadow.
    CHECKED(QuickClicks::clickAt(scene, scene->mapFromScene(pixel(44.25, 10.75))));
    QTRY_COMPARE(m_view->rootObject()->property("lastDetails").value<QObject *>(), m_features.at(2));
    // A feature without texts has nothing to show.
    m_view->rootObject()->setProperty("lastDetails", QVariant::fromValue<QObject *>(nullptr));
    // This is the circle, made without a name. The property was cleared just before, so the
    // rectangle's details cannot be mistaken for new ones.
    CHECKED(QuickClicks::clickAt(scene, scene->mapFromScene(pixel(44.25, 9.25))));
    // Time for details that must not open.
    QTest::qWait(100);
    QCOMPARE(m_view->rootObject()->property("lastDetails").value<QObject *>(), nullptr);
}

void TestOverlayItems::unloadedFeaturesLeaveOrNeverCome()
{
    m_features.at(2)->unload();
    m_features.at(0)->unload();
    // The rectangle and the marker were seen in colour at these two points before, so white here
    // means that their items are gone.
    QTRY_COMPARE(colourNow(pixel(44.25, 10.75)), 0xffffffu);
    QTRY_COMPARE(colourNow(pixel(45, 10)), 0xffffffu);
    // A feature unloaded before its item would be made gets none.
    MapOverlayObject *late = feature(6, 44, 10.5, 44.5, 11, MapOverlayObject::Shape_Rectangle, QString(),
                                     QStringLiteral("#000000"), QStringLiteral("#00ff00"));
    // The signal goes out before there is an item to hear it, so the scene has to look at the
    // feature's loaded state when asked to create one.
    late->unload();
    QVERIFY(!create(late));
}

QTEST_MAIN(TestOverlayItems)
#include "tst_overlayitems.moc"
