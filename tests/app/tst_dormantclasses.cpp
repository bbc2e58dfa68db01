// The platform classes that no part of this build creates: what a sandboxed
// or mobile build would rely on when it did.

#include "AbstractTrackSharingProvider.h"
#include "TestGallerySaver.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Pins what callers may rely on in two classes: the read-only name of a sharing provider, read
// through its meta-object, and the single report of a gallery saver. The saver test runs once with
// a picture on disk and once without, calls through the base class and waits for the report in the
// event loop. Its outcome flag is compared with what lies in the gallery folder.
class TestDormantClasses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharingProviderCarriesOnlyAName();
    void gallerySaverReportsOnceWithItself_data();
    void gallerySaverReportsOnceWithItself();
};

void TestDormantClasses::sharingProviderCarriesOnlyAName()
{
    AbstractTrackSharingProvider provider;
    QVERIFY(provider.name().isEmpty());
    const QMetaObject &meta = AbstractTrackSharingProvider::staticMetaObject;
    // Subtracting the offset leaves out inherited properties such as objectName, so a second
    // property declared in the class itself would fail here.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty name = meta.property(meta.indexOfProperty("name"));
    QVERIFY(!name.isWritable());
    QCOMPARE(name.notifySignal().methodSignature(), QByteArray("nameChanged(QString)"));
}

void TestDormantClasses::gallerySaverReportsOnceWithItself_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("saved") << true;
    QTest::newRow("missing file") << false;
}

void TestDormantClasses::gallerySaverReportsOnceWithItself()
{
    QFETCH(bool, exists);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("gallery")));
    const QString picture = files.filePath(QStringLiteral("screenshot.png"));
    if (exists) {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }

    TestGallerySaver saver(files.filePath(QStringLiteral("gallery")));
    BasicGallerySaver *asBase = &saver;
    // Queued, as a receiver on another thread gets it: the saver travels as a pointer.
    QSignalSpy spy(asBase, &BasicGallerySaver::fileSaved);
    QList<QVariantList> received;
    // A queued call stores copies of its arguments until the event loop runs, which needs the
    // saver's pointer type to be known to Qt's meta-type system.
    connect(asBase, &BasicGallerySaver::fileSaved, this,
            [&](bool error, const QString &filename, BasicGallerySaver *gallerySaver) {
                received.append({error, filename, QVariant::fromValue(static_cast<QObject *>(gallerySaver))});
            }, Qt::QueuedConnection);
    asBase->saveImage(picture);
    // The spy records directly, so a count of 0 shows that saveImage() returns before it reports,
    // even for a missing file.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first(), (QVariantList{!exists, picture, QVariant::fromValue(static_cast<QObject *>(&saver))}));
    QCOMPARE(QFile::exists(files.filePath(QStringLiteral("gallery/screenshot.png"))), exists);
    // Time for a second answer that must not come.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(TestDormantClasses)
#include "tst_dormantclasses.moc"
