// Pictures written whole or not at all, in the format of the file's suffix.

#include "ImageFileWriter.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// Tries ImageFileWriter from both sides: the format it picks for a name, and what a write leaves
// on disk when it succeeds or fails. The tests share no state, and the two that write each work in
// a temporary folder that is removed with its files when the test returns.
class TestImageFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFollowsTheSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png" << QByteArray("png");
        QTest::newRow("jpg") << "a.jpg" << QByteArray("jpg");
        QTest::newRow("upper case") << "a.JPG" << QByteArray("jpg");
        QTest::newRow("none") << "a" << QByteArray("png");
        QTest::newRow("unknown") << "a.gpx" << QByteArray("png");
        // The only dot is in the folder's name, so the file itself has no suffix and png is
        // expected, as for "a".
        QTest::newRow("dot folder") << "pictures.d/a" << QByteArray("png");
    }

    void formatFollowsTheSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QCOMPARE(ImageFileWriter::formatForFilename(name), format);
    }

    void writtenPictureReadsBack()
    {
        QTemporaryDir folder;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        // Without a suffix the png fallback has to apply to the written bytes too, which the
        // reader's format shows below.
        const QString path = folder.filePath(QStringLiteral("map"));
        QString error;
        QVERIFY2(ImageFileWriter::write(image, path, &error), qPrintable(error));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        // Exact equality can be asked for because PNG is lossless; JPEG could change pixel values.
        QCOMPARE(reader.read(), image);
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
        // Closing flushes the text to disk before the write is tried, and lets the same QFile be
        // reopened for reading.
        old.close();
        QString error;
        // An empty picture cannot be written.
        QVERIFY(!ImageFileWriter::write(QImage(), path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old picture"));
        // A second, non-hidden file left beside the old one by the failed write would show up in
        // this list.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("map.png")});
    }
};

QTEST_MAIN(TestImageFileWriter)
#include "tst_imagefilewriter.moc"
