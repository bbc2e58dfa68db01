#include "OverlayFixtures.h"

#include <DBOverlayProvider.h>
#include <GlobalImageProvider.h>
#include <GlobalSettings.h>
#include <MapOverlayObject.h>

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

/**
 * Loading passes on the pool while the GUI thread moves the view, unloads,
 * reloads and deletes sources, as a user panning around with overlays
 * coming and going would. The map items are stood in for as the window makes
 * them: one per announced feature that is still loaded, gone when it unloads.
 * Meant for the sanitizer builds as much as for the ordinary one.
 */
class TestOverlayStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passesMeetUnloadsAndDeletes();

private:
    void watch(DBOverlayProvider *source);

    /// The stand-ins for map items: feature and the source that announced it.
    QHash<MapOverlayObject *, QPointer<DBOverlayProvider>> m_items;
    /// Announcements of features that were unloaded already.
    int m_skipped = 0;
};

void TestOverlayStress::watch(DBOverlayProvider *source)
{
    connect(source, &AbstractOverlayProvider::newOverlayObjectReady, this, [this, source](MapOverlayObject *feature) {
        QVERIFY(feature);
        QCOMPARE(feature->thread(), thread());
        if (!feature->loaded()) {
            ++m_skipped;
            return;
        }
        QVERIFY(!m_items.contains(feature));
        m_items.insert(feature, source);
        connect(feature, &MapOverlayObject::loadedChanged, this, [this, feature](bool loaded) {
            if (!loaded)
                m_items.remove(feature);
        });
    });
}

void TestOverlayStress::passesMeetUnloadsAndDeletes()
{
    QTemporaryDir folder;
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_offlineOverlaysPath(folder.path());
    GlobalImageProvider images;
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << OverlayFixtures::copy(folder, QStringLiteral("many"), QStringLiteral("many%1.overlaydb").arg(i));

    std::vector<std::unique_ptr<DBOverlayProvider>> sources;
    for (const QString &file : qAsConst(files)) {
        sources.push_back(std::make_unique<DBOverlayProvider>(settings, &images));
        watch(sources.back().get());
        QVERIFY(sources.back()->open(file));
    }

    QRandomGenerator random(4711);
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    while (clock.elapsed() < 3000 || round < 300) {
        ++round;
        const double north = 45.2 + random.bounded(1.0);
        const double west = 9.9 + random.bounded(1.0);
        const QGeoRectangle view(QGeoCoordinate(north, west), QGeoCoordinate(north - 0.3, west + 0.3));
        const int zoom = 4 + random.bounded(10);
        for (auto &source : sources) {
            if (!source->loaded())
                continue;
            source->removeInvisibleObjects(view, zoom);
            source->loadNewObjects(view, zoom);
        }
        const int action = random.bounded(20);
        auto &victim = sources.at(random.bounded(int(sources.size())));
        if (action == 0) {
            victim->stopLoading();
        } else if (action == 1 && !victim->loaded()) {
            victim->startLoading();
        } else if (action == 2) {
            // Unload, then delete while passes may still be queued.
            victim->stopLoading();
            const QString file = files.at(random.bounded(files.size()));
            victim = std::make_unique<DBOverlayProvider>(settings, &images);
            watch(victim.get());
            QVERIFY(victim->open(file));
        }
        // The event loop runs every third round only, so that views move and
        // sources unload while announcements of finished passes wait.
        if (round % 3)
            continue;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Every item stands for a loaded feature of a loaded source.
        int loadedFeatures = 0;
        for (auto &source : sources)
            loadedFeatures += source->loadedObjectCount();
        QVERIFY(m_items.size() <= loadedFeatures);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            QVERIFY(it.key()->loaded());
            QVERIFY(it.value() && it.value()->loaded());
        }
    }

    for (auto &source : sources)
        source->stopLoading();
    sources.clear();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_items.isEmpty());
    // The source drops the announcement of a feature unloaded before delivery.
    QCOMPARE(m_skipped, 0);
    qInfo("%d rounds", round);
}

QTEST_MAIN(TestOverlayStress)
#include "tst_overlaystress.moc"
