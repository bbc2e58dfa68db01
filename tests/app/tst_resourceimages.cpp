// Every built-in picture the interface names loads: the icons of the track
// and waypoint categories of a new database, the icons the settings name by
// default, every "qrc:" picture that a QML file of the interface names, and
// every icon that the icon library lists from the resources.

#include "AppTestSupport.h"

#include <GenericDBCategory.h>
#include <OmbrelinQmlResources.h>

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

/// The resource path of a "qrc:" address ("qrc:///a/b.png" and "qrc:/a/b.png" alike).
QString resourcePath(const QString &address)
{
    QString path = address.mid(4);
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return QLatin1Char(':') + path;
}

/// The picture addresses that the interface's QML and JavaScript files name.
QStringList qmlPictureAddresses()
{
    const QRegularExpression address(QStringLiteral("qrc:/+[^\"'\\s)]+\\.(?:png|jpe?g|svg|gif)"),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    QDirIterator files(QStringLiteral(":/qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QRegularExpressionMatchIterator matches = address.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext())
            found << matches.next().captured(0);
    }
    return found;
}

} // namespace

class TestResourceImages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        initOmbrelinQmlResources();
        m_fixture = std::make_unique<MapHandlerFixture>();
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void everyNamedPictureLoads_data()
    {
        QTest::addColumn<QString>("address");
        QSet<QString> seen;
        const auto add = [&seen](const QString &source, const QString &address) {
            if (seen.contains(address))
                return;
            seen.insert(address);
            QTest::newRow(qPrintable(source + QLatin1String(": ") + address)) << address;
        };

        GlobalMapHandler &handler = m_fixture->handler;
        QCOMPARE(handler.getTrackCategories()->count(), 32);
        for (const GenericDBCategory *category : handler.getTrackCategories()->toList()) {
            if (!category->defaultIcon().isEmpty())
                add(QStringLiteral("track category"), category->defaultIcon());
        }
        for (const GenericDBCategory *category : handler.getWaypointCategories()->toList()) {
            if (!category->defaultIcon().isEmpty())
                add(QStringLiteral("waypoint category"), category->defaultIcon());
        }

        GlobalSettings *settings = GlobalSettings::getInstance();
        add(QStringLiteral("setting"), settings->defaultWaypointIcon());
        add(QStringLiteral("setting"), settings->directionMarkerIcon());
        add(QStringLiteral("setting"), settings->defaultSearchMarkerIcon());

        for (const QString &address : qmlPictureAddresses())
            add(QStringLiteral("QML"), address);

        QDirIterator builtIn(QStringLiteral(":/caticons"), QDir::Files, QDirIterator::Subdirectories);
        while (builtIn.hasNext())
            add(QStringLiteral("icon library"), QStringLiteral("qrc") + builtIn.next());
    }

    void everyNamedPictureLoads()
    {
        QFETCH(QString, address);
        QVERIFY2(address.startsWith(QLatin1String("qrc:")), "a built-in picture is named by a qrc: address");
        // The address as the list pages hand it to an Image.
        QCOMPARE(GlobalSettings::getInstance()->convertIconPathToFullPath(address), address);
        QImageReader reader(resourcePath(address));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // Sharp in the lists, which show them at 40 pixels and more.
        QVERIFY(image.width() >= 40 && image.height() >= 40);
    }
};

QTEST_MAIN(TestResourceImages)
#include "tst_resourceimages.moc"
