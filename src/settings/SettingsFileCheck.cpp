#include "SettingsFileCheck.h"

#include "CheckedStream.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

/// Longer than any settings file of the program grows: such a file is left to QSettings as it is.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
/// Lists in lists deeper than this are none the program writes.
constexpr int MaxDepth = 8;
/// QSettings' own stream version for "@Variant(...)": no null flag after the type.
constexpr QDataStream::Version SettingsStreamVersion = QDataStream::Qt_4_0;
/// The type of a registered type in that version, its name following.
constexpr quint32 Qt4UserType = 127;

const QByteArray variantStart("@Variant(");

bool isContainer(quint32 type)
{
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList
        || type == QMetaType::QVariantHash || type == QMetaType::QByteArrayList;
}

bool walkValue(QDataStream &in, quint32 type, int depth);

/// Walks one QVariant in a list or map: its type, then its value; only kinds whose length the walk knows.
bool walkVariant(QDataStream &in, int depth)
{
    quint32 type = 0;
    in >> type;
    return in.status() == QDataStream::Ok && walkValue(in, type, depth);
}

/**
 * Walks a count of entries, each taking @p entryBytes at least, then each
 * entry with @p walkEntry; false when the count is beyond the bytes left or
 * an entry does not walk.
 */
template <class WalkEntry>
bool walkEntries(QDataStream &in, quint32 entryBytes, WalkEntry walkEntry)
{
    quint32 count = 0;
    if (!CheckedStream::readCount(in, count, entryBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (!walkEntry())
            return false;
    }
    return true;
}

/// Walks the value of a QVariant of @p type; false when a count or length is beyond the bytes left.
bool walkValue(QDataStream &in, quint32 type, int depth)
{
    if (depth > MaxDepth)
        return false;
    switch (type) {
    case QMetaType::Bool:
        return in.skipRawData(1) == 1;
    case QMetaType::QChar:
        return in.skipRawData(2) == 2;
    case QMetaType::Int:
    case QMetaType::UInt:
        return in.skipRawData(4) == 4;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return in.skipRawData(8) == 8;
    case QMetaType::QString: {
        QString text;
        return CheckedStream::readString(in, text);
    }
    case QMetaType::QByteArray: {
        // As a text's length: four bytes, 0xffffffff for a null array.
        quint32 length = 0;
        in >> length;
        if (in.status() != QDataStream::Ok)
            return false;
        return length == 0xffffffff
            || (length <= CheckedStream::remaining(in) && in.skipRawData(int(length)) == int(length));
    }
    case QMetaType::QStringList:
        // Every text takes its four-byte length.
        return walkEntries(in, 4, [&] { return walkValue(in, QMetaType::QString, depth + 1); });
    case QMetaType::QByteArrayList:
        return walkEntries(in, 4, [&] { return walkValue(in, QMetaType::QByteArray, depth + 1); });
    case QMetaType::QVariantList:
        // Every entry takes its four-byte type.
        return walkEntries(in, 4, [&] { return walkVariant(in, depth + 1); });
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        // Every entry takes its key's length and its value's type.
        return walkEntries(in, 8, [&] {
            return walkValue(in, QMetaType::QString, depth + 1) && walkVariant(in, depth + 1);
        });
    default:
        return false;
    }
}

/// Whether QSettings reads the bytes @p payload of "@Variant(...)" without a count beyond them.
bool isReadableVariant(const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(SettingsStreamVersion);
    quint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok)
        return true; // Qt reads nothing of it.
    if (isContainer(type))
        return walkValue(in, type, 0);
    // Kinds of a fixed size, texts and the registered kinds, which Qt reads by their own rules without a count;
    // any other (an image, a polygon, a bit array) is none the program writes.
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QUuid:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::QColor:
    case Qt4UserType:
        return true;
    default:
        return false;
    }
}

/**
 * The texts that QSettings reads from @p value: unescaped as its ini reader
 * unescapes them (quotes, backslash escapes), one per part between commas
 * outside quotes, each trimmed; as Latin-1 bytes, which the variants are.
 */
QList<QByteArray> unescapedParts(const QByteArray &value)
{
    QList<QByteArray> parts;
    QByteArray part;
    bool quoted = false;
    bool partQuoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"') {
            quoted = !quoted;
            partQuoted = true;
        } else if (c == ',' && !quoted) {
            parts << (partQuoted ? part : part.trimmed());
            part.clear();
            partQuoted = false;
        } else if (c == '\\' && i + 1 < value.size()) {
            const char escaped = value.at(++i);
            int code = -1;
            switch (escaped) {
            case 'a': code = '\a'; break;
            case 'b': code = '\b'; break;
            case 'f': code = '\f'; break;
            case 'n': code = '\n'; break;
            case 'r': code = '\r'; break;
            case 't': code = '\t'; break;
            case 'v': code = '\v'; break;
            case 'x':
                code = 0;
                while (i + 1 < value.size() && isxdigit(static_cast<unsigned char>(value.at(i + 1))))
                    code = (code * 16 + QByteArray(1, value.at(++i)).toInt(nullptr, 16)) & 0xffff;
                break;
            default:
                if (escaped >= '0' && escaped <= '7') {
                    code = escaped - '0';
                    while (i + 1 < value.size() && value.at(i + 1) >= '0' && value.at(i + 1) <= '7')
                        code = (code * 8 + (value.at(++i) - '0')) & 0xffff;
                } else {
                    code = static_cast<unsigned char>(escaped);
                }
            }
            part += char(code & 0xff);
        } else {
            part += c;
        }
    }
    parts << (partQuoted ? part : part.trimmed());
    return parts;
}

QString settingsLocation()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return home.isEmpty() ? QString() : home;
}

} // namespace

namespace SettingsFileCheck {

bool isReadable(const QByteArray &value)
{
    for (const QByteArray &part : unescapedParts(value)) {
        if (part.startsWith(variantStart) && part.endsWith(')')
            && !isReadableVariant(part.mid(variantStart.size(), part.size() - variantStart.size() - 1)))
            return false;
    }
    return true;
}

QStringList dropUnreadableValues(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (info.isSymLink() || !info.isFile() || info.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(qMin(file.size(), MaxFileBytes));
    file.close();
    // Each logical line, with its ends: a backslash at the end of a line continues it.
    QList<QByteArray> lines;
    int from = 0;
    while (from < text.size()) {
        int end = from;
        for (;;) {
            end = text.indexOf('\n', end);
            if (end < 0) {
                end = text.size();
                break;
            }
            int backslashes = 0;
            const int last = end > from && text.at(end - 1) == '\r' ? end - 2 : end - 1;
            for (int b = last; b >= from && text.at(b) == '\\'; --b)
                ++backslashes;
            if (backslashes % 2 == 0)
                break;
            ++end;
        }
        lines << text.mid(from, qMin(end + 1, int(text.size())) - from);
        from = end + 1;
    }
    QStringList dropped;
    QByteArray kept;
    QByteArray section("General");
    for (const QByteArray &line : qAsConst(lines)) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            section = trimmed.mid(1, trimmed.size() - 2);
        const int equals = line.indexOf('=');
        if (equals > 0 && !trimmed.startsWith('[') && !isReadable(line.mid(equals + 1).trimmed())) {
            dropped << QStringLiteral("[%1] %2")
                           .arg(QString::fromUtf8(section), QString::fromUtf8(line.left(equals).trimmed().left(200)));
            continue;
        }
        kept += line;
    }
    if (dropped.isEmpty())
        return {};
    QSaveFile rewritten(path);
    if (!rewritten.open(QIODevice::WriteOnly) || rewritten.write(kept) != kept.size() || !rewritten.commit()) {
        qWarning().noquote() << "Cannot remove the unreadable values of the settings file" << path << ":"
                             << rewritten.errorString();
        return {};
    }
    for (const QString &key : qAsConst(dropped))
        qWarning().noquote() << "A value of the settings file that does not read is removed:" << key << "in" << path;
    return dropped;
}

QStringList userFiles()
{
    const QString folder = settingsLocation();
    const QString organization = QCoreApplication::organizationName();
    if (folder.isEmpty() || organization.isEmpty())
        return {};
    // QSettings reads the application's file, then the organization's.
    QStringList files;
    if (!QCoreApplication::applicationName().isEmpty())
        files << folder + QLatin1Char('/') + organization + QLatin1Char('/') + QCoreApplication::applicationName()
                + QStringLiteral(".conf");
    files << folder + QLatin1Char('/') + organization + QStringLiteral(".conf");
    return files;
}

} // namespace SettingsFileCheck
