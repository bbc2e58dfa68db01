// The settings files the program writes, checked before QSettings reads them:
// a value "@Variant(...)" whose list, map or text counts more than its bytes
// hold ends the program inside Qt's reader at every start. Values as
// QSettings itself writes them pass untouched, the file byte for byte; each
// of their counts set to huge values, and each cut at every byte, is removed
// with its key alone, after which QSettings reads the file without a crash
// and within a bound of memory, the other keys as they were. The settings
// object starts from such a file, and so does the secrets file, which stays
// the user's alone.

#include "GlobalSettings.h"
#include "PeakMemory.h"
#include "SecretStore.h"
#include "SettingsFileCheck.h"
#include "SettingsTestSupport.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

namespace {

/// What one read may hold at its peak beyond what it started with.
constexpr qint64 MostBytesOfARead = 16 * 1024 * 1024;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// The bytes of @p value as QSettings puts them into "@Variant(...)".
QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << value;
    return bytes;
}

/**
 * The line "KEY=@Variant(...)" of @p payload as QSettings escapes it: QSettings writes the bytes as a byte
 * array with the same escapes, whose mark is then that of a variant.
 */
QByteArray variantLine(const QString &key, const QByteArray &payload, const QString &folder)
{
    const QString scratch = folder + QStringLiteral("/scratch.ini");
    QFile::remove(scratch);
    {
        QSettings writer(scratch, QSettings::IniFormat);
        writer.setValue(key, payload);
    }
    const QByteArray text = readFile(scratch);
    const int start = text.indexOf(key.toUtf8() + '=');
    QByteArray line = text.mid(start, text.indexOf('\n', start) + 1 - start);
    line.replace("@ByteArray(", "@Variant(");
    return line;
}

/// The values of a file the program writes: its lists of ids and hashes, the trip computer's, a date, plain ones.
QVariantMap goodValues()
{
    return {{QStringLiteral("loadedTrackIds"), QVariantList{qint64(3), qint64(1'700'000'000'000)}},
            {QStringLiteral("loadedOverlayHashes"), QVariantList{qint64(4'000'000'000), qint64(7)}},
            {QStringLiteral("tripComputerValues"), QVariantList{1, 0, 12, 255}},
            {QStringLiteral("lastUpdateCheck"), QDateTime(QDate(2024, 3, 31), QTime(12, 0), Qt::UTC)},
            {QStringLiteral("names"), QVariantMap{{QStringLiteral("a \"b\", c"), QStringList{QStringLiteral("x"), QString()}}}},
            {QStringLiteral("mapStyleName"), QStringLiteral("Alps; \"Winter\", 100%")},
            {QStringLiteral("zoom"), 12}};
}

} // namespace

class TestSettingsFileCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QtMessageHandler m_previous = nullptr;

    QString file() const { return m_work.filePath(QStringLiteral("Ombrelin.conf")); }

    /// Writes @p values with QSettings into file(), which holds nothing else.
    void writeGood(const QVariantMap &values)
    {
        QFile::remove(file());
        QSettings writer(file(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.setValue(it.key(), it.value());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        QVERIFY(m_work.isValid());
    }

    void whatQSettingsWritesStaysByteForByte()
    {
        writeGood(goodValues());
        const QByteArray before = readFile(file());
        QVERIFY(before.contains("@Variant("));
        QCOMPARE(SettingsFileCheck::dropUnreadableValues(file()), QStringList());
        QCOMPARE(readFile(file()), before);
        QSettings reader(file(), QSettings::IniFormat);
        QCOMPARE(reader.value(QStringLiteral("tripComputerValues")).toList(), goodValues().value(QStringLiteral("tripComputerValues")).toList());
    }

    void eachCountBeyondItsBytesGoesWithItsKeyAlone()
    {
        writeGood(goodValues());
        const QByteArray good = readFile(file());
        // Every list and map of the good values, each four bytes of it set to a huge count, and cut at every byte.
        QList<QPair<QString, QByteArray>> mutated;
        for (const QString &key : {QStringLiteral("loadedTrackIds"), QStringLiteral("tripComputerValues"),
                                   QStringLiteral("names")}) {
            const QByteArray payload = streamed(goodValues().value(key));
            for (int at = 0; at + 4 <= payload.size(); ++at) {
                for (const quint32 count : {0x10000000u, 0x7fffffffu, 0x7ffffff0u, 0xfffffffeu}) {
                    QByteArray bytes = payload;
                    qToBigEndian<quint32>(count, bytes.data() + at);
                    mutated.append({key, bytes});
                }
            }
            for (int length = 0; length < payload.size(); ++length)
                mutated.append({key, payload.left(length)});
        }
        // A bit array, a polygon and an image are read by counts the program never writes.
        for (const int type : {int(QMetaType::QBitArray), 71, 70}) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << quint32(type) << quint32(0x7fffffff);
            mutated.append({QStringLiteral("zoom"), bytes});
        }

        int dropped = 0;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        QVERIFY(PeakMemory::reset());
        const qint64 before = PeakMemory::current();
        for (const auto &[key, payload] : qAsConst(mutated)) {
            // The key's line replaced by the mutated value, escaped as QSettings escapes it.
            QByteArray text;
            for (const QByteArray &line : good.split('\n')) {
                if (line.startsWith(key.toUtf8() + '='))
                    text += variantLine(key, payload, m_work.path());
                else if (!line.isEmpty())
                    text += line + '\n';
            }
            QVERIFY(writeFile(file(), text));
            const QStringList removed = SettingsFileCheck::dropUnreadableValues(file());
            QVERIFY(removed.isEmpty() || removed == QStringList{QStringLiteral("[General] ") + key});
            dropped += removed.size();
            // Whatever stays reads without a crash; the others as they were.
            QSettings reader(file(), QSettings::IniFormat);
            for (const QString &other : goodValues().keys()) {
                if (other != key)
                    QCOMPARE(reader.value(other), goodValues().value(other));
            }
            reader.value(key);
        }
        const qint64 rise = PeakMemory::peak() - before;
        qInstallMessageHandler(m_previous);
        qInfo("%d values, %d removed, at most %lld bytes held beyond the start", int(mutated.size()), dropped, rise);
        QVERIFY2(rise < MostBytesOfARead, qPrintable(QString::number(rise)));
        QVERIFY(dropped > mutated.size() / 4);
    }

    void theSettingsObjectStartsFromACraftedFile()
    {
        // A count of 0x7fffffff where the list of loaded tracks is, beside the trip computer's values.
        const QStringList files = SettingsFileCheck::userFiles();
        QVERIFY(!files.isEmpty());
        const QString settings = files.first();
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QByteArray crafted;
        QDataStream out(&crafted, QIODevice::WriteOnly);
        out << quint32(QMetaType::QVariantList) << quint32(0x7fffffff) << quint32(QMetaType::LongLong) << qint64(5);
        const QByteArray text = "[General]\n" + variantLine(QStringLiteral("loadedTrackIds"), crafted, m_work.path())
            + variantLine(QStringLiteral("tripComputerValues"), streamed(QVariantList{3, 1}), m_work.path())
            + "zoomLevel=7\n";
        QVERIFY(writeFile(settings, text));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^A value of the settings file that does not read is removed: "
                                               "\\[General\\] loadedTrackIds in ")));
        // The first of the process, as at the program's start.
        const GlobalSettings &started = *GlobalSettings::getInstance();
        QVERIFY(started.loadedTrackIds.isEmpty());
        QCOMPARE(started.tripComputerValues, (QVector<int>{3, 1}));
        QVERIFY(!readFile(settings).contains("loadedTrackIds"));
        QVERIFY(readFile(settings).contains("zoomLevel=7"));
        // The file QSettings reads.
        QCOMPARE(QSettings().fileName(), settings);
    }

    void theSecretsFileIsCheckedToo()
    {
        const QString secrets = m_work.filePath(QStringLiteral("secrets.ini"));
        QByteArray crafted;
        QDataStream out(&crafted, QIODevice::WriteOnly);
        out << quint32(QMetaType::QStringList) << quint32(0x7fffffff);
        QVERIFY(writeFile(secrets, "[General]\nmapQuestApiKey=my key\n"
                                       + variantLine(QStringLiteral("other"), crafted, m_work.path())));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^A value of the settings file that does not read is removed: "
                                               "\\[General\\] other in ")));
        // The user's alone, as the store makes it.
        QVERIFY(QFile::setPermissions(secrets, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(SecretStore(secrets).value(QStringLiteral("mapQuestApiKey")), QStringLiteral("my key"));
        QVERIFY(!readFile(secrets).contains("other"));
        QCOMPARE(fileMode(secrets), QStringLiteral("600"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
