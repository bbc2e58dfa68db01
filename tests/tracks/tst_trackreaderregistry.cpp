/*
 * Pins down how AbstractTrackReader's static functions choose between GPX and KML. One table
 * covers the choice of a reader by format name or path, another the MIME type for a file name;
 * further checks hold the lists of suffixes and file dialog filters and the class name that the
 * readers report. GPX is the general fallback, but for readers only when the caller asks for it.
 */
#include "AbstractTrackReader.h"
#include "GpxTrackReader.h"
#include "KMLTrackReader.h"

#include <QtTest>

#include <memory>

// The registry that picks a track file format by name or file name.
class TestTrackReaderRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerForFormat_data();
    void readerForFormat();
    void mimeType_data();
    void mimeType();
    void fileTypesAndFilters();
    void readersShareTheBaseMetaObject();
};

void TestTrackReaderRegistry::readerForFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("checkSuffix");
    QTest::addColumn<bool>("fallbackToGpx");
    QTest::addColumn<QString>("expected"); // "gpx", "kml" or "" for none

    // Builds one row from the two switches of getReaderForFormat() and the reader they should lead
    // to.
    const auto row = [](const char *name, const char *format, bool checkSuffix, bool fallback,
                        const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(format) << checkSuffix << fallback
                            << QString::fromLatin1(expected);
    };
    row("gpx exact", "gpx", false, false, "gpx");
    row("kml exact", "kml", false, false, "kml");
    // Without the suffix test the name must match exactly, capitals included; with it, as in the
    // rows further down, case no longer matters.
    row("GPX capitals, no suffix test, no fallback", "GPX", false, false, "");
    row("GPX capitals, no suffix test, fallback", "GPX", false, true, "gpx");
    row("KML capitals with suffix test", "KML", true, false, "kml");
    row("path ending .KML with suffix test", "/home/u/Tracks/Ride.KML", true, false, "kml");
    row("path ending .KML, fallback too", "/home/u/Tracks/Ride.KML", true, true, "kml");
    row("path ending .gpx", "/tmp/walk.gpx", true, false, "gpx");
    // The suffix test looks just at the last letters and needs no dot. getMimeTypeForFile() is
    // stricter: there "akml" is not taken for KML.
    row("gpx without a dot", "mygpx", true, false, "gpx");
    row("kml without a dot", "notakml", true, false, "kml");
    row(".xml with suffix test and fallback", "track.xml", true, true, "gpx");
    row(".xml with suffix test, no fallback", "track.xml", true, false, "");
    // A path equals neither format name, so without the suffix test even a .kml path ends in the
    // GPX fallback. Callers that pass paths must therefore set checkSuffix.
    row("path, no suffix test, fallback", "/tmp/walk.kml", false, true, "gpx");
    row("path, no suffix test, no fallback", "/tmp/walk.kml", false, false, "");
    row("empty, fallback", "", true, true, "gpx");
    row("empty, no fallback", "", true, false, "");
    row("export of kml", "kml", false, true, "kml");
    row("overlay creator suffix", "gpx", false, false, "gpx");
}

void TestTrackReaderRegistry::readerForFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, checkSuffix);
    QFETCH(bool, fallbackToGpx);
    QFETCH(QString, expected);

    // The function returns a plain pointer that the caller has to delete, or null when no format
    // fits.
    std::unique_ptr<AbstractTrackReader> reader(
        AbstractTrackReader::getReaderForFormat(format, checkSuffix, fallbackToGpx));
    if (expected.isEmpty()) {
        QVERIFY(!reader);
        return;
    }
    QVERIFY(reader);
    // A parent would delete the reader as well, beside the unique_ptr that holds it here.
    QVERIFY(!reader->parent());
    // dynamic_cast is needed because both readers report the meta-object of their base class, so
    // Qt's own type information cannot tell them apart.
    if (expected == QLatin1String("gpx"))
        QVERIFY(dynamic_cast<GpxTrackReader *>(reader.get()));
    else
        QVERIFY(dynamic_cast<KMLTrackReader *>(reader.get()));
}

void TestTrackReaderRegistry::mimeType_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");

    const QString kml = QStringLiteral("application/kml+xml");
    const QString gpx = QStringLiteral("application/gpx+xml");
    QTest::newRow("kml") << "a.kml" << kml;
    QTest::newRow("KML") << "/x/A.KML" << kml;
    QTest::newRow("Kml") << "b.Kml" << kml;
    QTest::newRow("gpx") << "a.gpx" << gpx;
    // Whatever does not end in .kml, in capitals or not, counts as GPX, down to the empty name.
    QTest::newRow("txt") << "notes.txt" << gpx;
    QTest::newRow("kml without dot") << "akml" << gpx;
    QTest::newRow("empty") << "" << gpx;
}

void TestTrackReaderRegistry::mimeType()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QCOMPARE(AbstractTrackReader::getMimeTypeForFile(fileName), mimeType);
}

void TestTrackReaderRegistry::fileTypesAndFilters()
{
    // The flag turns bare suffixes into wildcard patterns; the order, GPX before KML, is part of
    // the result.
    QCOMPARE(AbstractTrackReader::getSupportedTrackFileTypes(false),
             (QStringList{QStringLiteral("gpx"), QStringLiteral("kml")}));
    QCOMPARE(AbstractTrackReader::getSupportedTrackFileTypes(true),
             (QStringList{QStringLiteral("*.gpx"), QStringLiteral("*.kml")}));
    // Two semicolons separate the entries, as Qt's file dialogs expect. Import and export offer
    // the same list.
    const QString filter = QStringLiteral("GPX (*.gpx);;KML (*.kml);;All files (*.*)");
    QCOMPARE(AbstractTrackReader::getValidImportFormats(), filter);
    QCOMPARE(AbstractTrackReader::getValidExportFormats(), filter);
}

void TestTrackReaderRegistry::readersShareTheBaseMetaObject()
{
    GpxTrackReader gpx;
    KMLTrackReader kml;
    // The class name is the base's as long as the derived readers have no Q_OBJECT of their own;
    // adding one to either would change its name and fail here.
    QCOMPARE(gpx.metaObject()->className(), "AbstractTrackReader");
    QCOMPARE(kml.metaObject()->className(), "AbstractTrackReader");
    QVERIFY(gpx.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestTrackReaderRegistry)
#include "tst_trackreaderregistry.moc"
