// The 3D view's item on screen under Xvfb, over a cone written as a height
// file: nothing is drawn before the first mesh; then the clear colour, the
// lit mesh textured with the map image and grey beyond the image; a wheel
// step and a drag change the view; the messages of its jobs; an item closed
// while its job runs. The window grabs are kept in the test output folder.

#include "BusyMachine.h"
#include "HeightFiles.h"
#include "Map3DObject.h"
#include "Map3DObjectInFboRenderer.h"
#include "WarningRecorder.h"

#include <GlobalSettings.h>

#include <QDir>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace {

const QGeoCoordinate coneCentre(47.5, 11.5);
/// The colour of the map image.
const QColor imageColour(220, 40, 30);

/// How many pixels of @p image pass @p test.
template <typename Test>
int countPixels(const QImage &image, Test test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(QColor(image.pixel(x, y))) ? 1 : 0;
    }
    return count;
}

bool isClearColour(const QColor &colour)
{
    return std::abs(colour.red() - 128) <= 2 && std::abs(colour.green() - 128) <= 2
        && std::abs(colour.blue() - 179) <= 2;
}

bool isGrey(const QColor &colour)
{
    return std::abs(colour.red() - colour.green()) <= 2 && std::abs(colour.green() - colour.blue()) <= 2
        && colour.red() > 10 && colour.red() < 160;
}

bool isTextured(const QColor &colour)
{
    return colour.red() > colour.green() + 20 && colour.red() > colour.blue() + 20;
}

double differingShare(const QImage &first, const QImage &second)
{
    if (first.size() != second.size())
        return 1;
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            differing += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
    }
    return double(differing) / (first.width() * first.height());
}

} // namespace

class TestMap3DObject : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QQuickView m_view;
    Map3DObject *m_item = nullptr;

    /// The visible region of the map: 4 km around the cone's top each way.
    static QGeoRectangle visibleRegion() { return Map3DObject::getBoundingBoxWithDistance(coneCentre, 4); }

    /// The window once a frame has been drawn since now, kept as @p name.
    QImage grabAfterFrame(const QString &name)
    {
        QSignalSpy swapped(&m_view, &QQuickWindow::frameSwapped);
        m_item->update();
        if (!swapped.wait(BusyMachine::TimeoutMs))
            qWarning("no frame");
        const QImage image = m_view.grabWindow().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        image.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
        return image;
    }

    /// Loads the heights of @p area into @p item and returns the message.
    static QString load(Map3DObject *item, const QGeoShape &area)
    {
        QSignalSpy loaded(item, &Map3DObject::heightDataLoaded);
        item->loadHeightData(area);
        if (!loaded.wait(BusyMachine::TimeoutMs))
            return QStringLiteral("no answer");
        return loaded.constFirst().constFirst().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_elevationDataCachePath(m_folder.path());
        settings->set_notPower2TextureFix(false);
        // A cone of 1500 m with a radius of 60 samples on flat ground at 200 m.
        QVERIFY(HeightFiles::writeFile(m_folder.filePath(QStringLiteral("N47E011.hgt")),
                                       HeightFiles::grid(HeightFiles::cone(600, 600, 60, 1500, 200))));

        m_view.setColor(Qt::white);
        m_view.resize(400, 300);
        m_item = new Map3DObject(m_view.contentItem());
        m_item->setSize(QSizeF(400, 300));
        m_item->set_gridResolution(200);
        // The lowest scale factor the settings offer: the steepest flanks.
        m_item->set_heightScaleFactor(0.5f);
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view, BusyMachine::TimeoutMs));
    }

    void nothingIsDrawnBeforeTheFirstMesh()
    {
        const QImage before = grabAfterFrame(QStringLiteral("map3d-before-mesh"));
        QCOMPARE(countPixels(before, isClearColour), 0);
    }

    void theMeshIsLitTexturedAndGreyBeyondTheImage()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(imageColour);
        m_item->set_mapImage(image);
        QCOMPARE(load(m_item, visibleRegion()), QString());
        // Looking at the cone from near the mesh's southern edge: the camera
        // starts above the middle, inside the cone.
        m_item->changeVerticalAngle(10);
        for (int step = 0; step < 11; ++step)
            m_item->mouseWheel(-1, -1, -1);
        const QImage shown = grabAfterFrame(QStringLiteral("map3d-cone"));

        QVERIFY(countPixels(shown, isClearColour) > 100);
        const int textured = countPixels(shown, isTextured);
        QVERIFY2(textured > 1000, qPrintable(QString::number(textured)));
        QVERIFY(countPixels(shown, isGrey) > 100);
        // The light: the cone's flanks are darker than the flat ground around them.
        int brightest = 0;
        int darkest = 255;
        countPixels(shown, [&](const QColor &colour) {
            if (isTextured(colour)) {
                brightest = std::max(brightest, colour.red());
                darkest = std::min(darkest, colour.red());
            }
            return false;
        });
        QVERIFY2(brightest - darkest > 30, qPrintable(QStringLiteral("%1 %2").arg(brightest).arg(darkest)));
    }

    void aWheelStepAndADragChangeTheView()
    {
        const QImage before = grabAfterFrame(QStringLiteral("map3d-before-input"));
        m_item->mouseWheel(200, 150, 120);
        const QImage moved = grabAfterFrame(QStringLiteral("map3d-after-wheel"));
        QVERIFY(differingShare(before, moved) > 0.01);

        m_item->mouseDown(200, 150);
        m_item->mouseMoved(260, 150);
        const QImage turned = grabAfterFrame(QStringLiteral("map3d-after-drag"));
        m_item->mouseReleased(260, 150);
        QVERIFY(differingShare(moved, turned) > 0.01);
    }

    void invalidAreasKeepTheMesh()
    {
        const QImage before = grabAfterFrame(QStringLiteral("map3d-before-invalid"));
        WarningRecorder warnings;
        QCOMPARE(load(m_item, QGeoRectangle()), QStringLiteral("The given map bounding box is invalid."));
        QCOMPARE(warnings.count(QStringLiteral("loadHeightDataInternal(): area is not valid")), 1);
        QCOMPARE(differingShare(before, grabAfterFrame(QStringLiteral("map3d-after-invalid"))), 0.0);
    }

    void twoLoadsAnswerOnceEach()
    {
        QSignalSpy loaded(m_item, &Map3DObject::heightDataLoaded);
        m_item->loadHeightData(visibleRegion());
        m_item->loadHeightData(Map3DObject::getBoundingBoxWithDistance(QGeoCoordinate(-33.9, 18.4), 4));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, BusyMachine::TimeoutMs);
        QThreadPool::globalInstance()->waitForDone();
        // Time for a third answer that must not come.
        QTest::qWait(100);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(loaded.at(0).at(0).toString().isEmpty() + loaded.at(1).at(0).toString().isEmpty(), 1);
    }

    void closingDuringTheJobIsSafe()
    {
        for (int round = 0; round < 3; ++round) {
            auto *item = new Map3DObject(m_view.contentItem());
            item->setSize(QSizeF(100, 100));
            item->set_gridResolution(1500);
            QSignalSpy loaded(item, &Map3DObject::heightDataLoaded);
            item->loadHeightData(visibleRegion());
            item->loadHeightData(QGeoRectangle());
            // Deletes the item at different moments of its loading; the result does not depend on it.
            QTest::qWait(round * 20);
            delete item;
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        // The view still draws the item that stays.
        QVERIFY(countPixels(grabAfterFrame(QStringLiteral("map3d-after-closing")), isTextured) > 0);
    }

    void texturesArePowerOfTwoSquaresWithTheFix_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("fix");
        QTest::addColumn<QSize>("texture");
        QTest::newRow("1500 x 900") << QSize(1500, 900) << true << QSize(2048, 2048);
        QTest::newRow("1024 x 600") << QSize(1024, 600) << true << QSize(1024, 1024);
        QTest::newRow("without the fix") << QSize(1500, 900) << false << QSize(1500, 900);
    }

    void texturesArePowerOfTwoSquaresWithTheFix()
    {
        QFETCH(QSize, image);
        QFETCH(bool, fix);
        QFETCH(QSize, texture);
        QImage picture(image, QImage::Format_RGB32);
        picture.fill(imageColour);
        QCOMPARE(Map3DObjectInFboRenderer::textureImage(picture, fix).size(), texture);
    }
};

QTEST_MAIN(TestMap3DObject)
#include "tst_map3dobject.moc"
