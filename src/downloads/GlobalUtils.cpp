/*
 * Finds and claims free file names, compares and copies files, and decodes encoded polylines.
 * Claiming a name is a loop: a cleaned name is tested against the disk, a rename that refuses to
 * replace tries to take it, and a name lost to another writer in between sends the loop back for
 * the next one. Nothing is remembered between calls, and failures come back as return values, for
 * renames with errno as the reason.
 */
#include "GlobalUtils.h"

#include <MFRegularFile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtDebug>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

constexpr int MaxFilenameLength = 255;
constexpr qint64 CopyBufferSize = 100000;
// Six-decimal coordinates and their differences fit in 30 bits, six five-bit
// chunks; a value of more than seven is no polyline, and refusing it keeps the
// 64-bit sums from overflowing.
constexpr int MaxPolylineValueShift = 35;
// Attempts at a free name when other writers keep taking the chosen one.
constexpr int MaxNameAttempts = 100;

// Whether something, a dangling symbolic link included, has the path @p path.
bool isTaken(const QString &path)
{
    // exists() follows a link to its target and is false for a dangling one, hence the second
    // test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool GlobalUtils::sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonicalFirst = first.canonicalFilePath();
    const QString canonicalSecond = second.canonicalFilePath();
    // A canonical path is empty for a missing file. Two missing files would then look equal, so
    // the absolute paths decide unless both exist.
    if (!canonicalFirst.isEmpty() && !canonicalSecond.isEmpty())
        return canonicalFirst == canonicalSecond;
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

QString GlobalUtils::makeFilenameValid(const QString &name)
{
    // The first alternative matches only a whole name: "CON" becomes a space, "CONSOLE" stays. A
    // run shrinks to one space, so "a<>b" becomes "a b" and "..x" becomes " x"; callers trim what
    // is left at the ends.
    static const QRegularExpression forbidden(QStringLiteral(
        "^(?:PRN|AUX|NUL|CON|COM[1-9]|LPT[1-9]|\\.+)\\z"
        "|[\\x{0000}-\\x{001F}\\\\?*:\"|/<>\\x{200B}\\x{200C}]+"
        "|^\\.+"));
    QString result = name;
    result.replace(forbidden, QStringLiteral(" "));
    return result.left(MaxFilenameLength);
}

QString GlobalUtils::getNextValidFilename(const QString &folder, const QString &baseName,
                                          const QString &suffix)
{
    return getNextValidFilename(folder, baseName, suffix, [](const QString &) { return false; });
}

QString GlobalUtils::getNextValidFilename(const QString &folder, const QString &baseName, const QString &suffix,
                                          const std::function<bool(const QString &)> &reserved)
{
    // The disk is asked first, so reserved() sees only full paths where nothing exists yet.
    const auto isFree = [&reserved](const QString &path) { return !isTaken(path) && !reserved(path); };
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
        prefix += QLatin1Char('/');
    // Trimming can leave nothing: the name "..." is cleaned to a space and then to an empty text,
    // and with the suffix "gpx" the first candidate is "folder/.gpx".
    const QString name = makeFilenameValid(baseName).trimmed();
    const QString cleanSuffix = makeFilenameValid(suffix).trimmed();

    // Without name and suffix the first candidate would be the folder itself.
    const bool hasName = !name.isEmpty() || !cleanSuffix.isEmpty();
    const QString first = prefix + name + QLatin1Char('.') + cleanSuffix;
    if (hasName && isFree(first))
        return first;
    // Has no upper bound and ends at the first free path, so reserved() must not refuse every
    // name.
    for (quint64 counter = 0;; ++counter) {
        const QString candidate = prefix + name + QLatin1Char('_') + QString::number(counter)
            + QLatin1Char('.') + cleanSuffix;
        if (isFree(candidate))
            return candidate;
    }
}

QString GlobalUtils::validFilename(const QString &baseName, const QString &suffix)
{
    return makeFilenameValid(baseName).trimmed() + QLatin1Char('.') + makeFilenameValid(suffix).trimmed();
}

bool GlobalUtils::isNameFor(const QString &fileName, const QString &baseName, const QString &suffix)
{
    const QString name = makeFilenameValid(baseName).trimmed();
    const QString cleanSuffix = makeFilenameValid(suffix).trimmed();
    const QString tail = QLatin1Char('.') + cleanSuffix;
    // The length test keeps name and tail from sharing characters. For the name "a.b" and the
    // suffix "b", the file name "a.b" starts and ends as required but has 3 characters instead of
    // at least 5, and the length of the middle would be negative.
    if (!fileName.startsWith(name) || !fileName.endsWith(tail) || fileName.size() < name.size() + tail.size())
        return false;
    const QStringRef middle = fileName.midRef(name.size(), fileName.size() - name.size() - tail.size());
    if (middle.isEmpty())
        return !name.isEmpty() || !cleanSuffix.isEmpty();
    // "_" and the decimal counter as getNextValidFilename() writes it: no sign, no leading zero.
    if (middle.size() < 2 || middle.at(0) != QLatin1Char('_') || (middle.at(1) == QLatin1Char('0') && middle.size() > 2))
        return false;
    // Starts behind the underscore. Comparing with '0' and '9' keeps out the digits of other
    // scripts, which QString::number() does not write here. "map_10.zip" passes, "map_07.zip" has
    // already been refused.
    for (int i = 1; i < middle.size(); ++i) {
        if (middle.at(i) < QLatin1Char('0') || middle.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

GlobalUtils::RenameResult GlobalUtils::renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    if (errno == EEXIST)
        return RenameResult::Taken;
    // EINVAL can mean that the file system does not support the flag, ENOSYS that the kernel lacks
    // the call; both go on to the plain rename below. Other errors are final, and errno stays as
    // it is for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return RenameResult::Failed;
#endif
    // A file system without exclusive renames: only a small race remains.
    if (isTaken(to))
        return RenameResult::Taken;
    // A plain rename() replaces an existing file without asking, so the test has to come right
    // before it.
    return std::rename(source.constData(), target.constData()) == 0 ? RenameResult::Renamed
                                                                    : RenameResult::Failed;
}

QString GlobalUtils::moveToNextValidFilename(const QString &temporary, const QString &folder,
                                             const QString &baseName, const QString &suffix)
{
    return placeUnderFreeName([&] { return getNextValidFilename(folder, baseName, suffix); },
                              [&](const QString &path) { return renameWithoutReplacing(temporary, path); });
}

QString GlobalUtils::placeUnderFreeName(const std::function<QString()> &nextName,
                                        const std::function<RenameResult(const QString &)> &place)
{
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        // Asked anew on each attempt, so that a name another writer has just taken is seen as
        // taken and passed over.
        const QString name = nextName();
        switch (place(name)) {
        case RenameResult::Renamed:
            return name;
        case RenameResult::Failed:
            return QString();
        case RenameResult::Taken:
            break;
        }
    }
    // Taken may come from isTaken(), which does not set errno for this case, so it is set here.
    errno = EEXIST;
    return QString();
}

QString GlobalUtils::getRandomString()
{
    std::array<quint32, 5> bits;
    // Five words of four bytes are 20 bytes, and two hex digits for each make 40 characters.
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bits.data()), sizeof(bits)).toHex());
}

QString GlobalUtils::Polyline::problem() const
{
    if (invalidPoints > 0) {
        QString problem =
            QStringLiteral("invalid coordinate %1, %2").arg(firstInvalidLatitude).arg(firstInvalidLongitude);
        if (invalidPoints > 1)
            problem += QStringLiteral(" and %1 more").arg(invalidPoints - 1);
        return problem;
    }
    return cutOff ? QStringLiteral("a value cut off at the end") : QString();
}

QList<QGeoCoordinate> GlobalUtils::decodeGooglePolyline(const QByteArray &data)
{
    // Data that is only cut off gives no warning here; callers who need to know read cutOff from
    // readGooglePolyline().
    const Polyline polyline = readGooglePolyline(data);
    // One line for the whole polyline: a long broken one would flood the log.
    if (polyline.invalidPoints > 0)
        qWarning().noquote() << "decodeGooglePolyline:" << polyline.problem();
    return polyline.points;
}

GlobalUtils::Polyline GlobalUtils::readGooglePolyline(const QByteArray &data)
{
    Polyline polyline;
    int position = 0;
    const int length = data.size();

    // One zig-zag encoded value; false when the data ends inside it.
    auto nextValue = [&](qint64 &value) {
        quint64 result = 0;
        int shift = 0;
        int chunk = 0;
        do {
            // Tested before each byte, so shifts run from 0 to 30 and a value has at most 35 bits.
            // An eighth chunk counts as cut off, like the end of the data.
            if (position >= length || shift >= MaxPolylineValueShift)
                return false;
            // A byte less 63 holds five bits, lowest group first, and 0x20 as the sign that more
            // follow. "_ibE" gives the groups 0, 10, 3 and 6, together 320 + 3072 + 196608 =
            // 200000.
            chunk = static_cast<unsigned char>(data.at(position++)) - 63;
            result |= quint64(chunk & 0x1f) << shift;
            shift += 5;
        } while (chunk >= 0x20);
        // The lowest bit holds the sign: 200000 gives 100000, which is 0.1 degrees, and 3 gives
        // ~1, which is -2.
        value = (result & 1) ? ~qint64(result >> 1) : qint64(result >> 1);
        return true;
    };

    qint64 latitudeSum = 0;
    qint64 longitudeSum = 0;
    while (position < length) {
        qint64 latitudeDelta = 0;
        qint64 longitudeDelta = 0;
        // Latitude has to be read first, as both calls move the same position on. A latitude
        // without its longitude is dropped.
        if (!nextValue(latitudeDelta) || !nextValue(longitudeDelta)) {
            polyline.cutOff = true;
            break;
        }
        // Values are differences from the point before. The sums are updated even for a point that
        // turns out invalid, since the next one builds on it, and adding whole numbers keeps
        // rounding errors from piling up.
        latitudeSum += latitudeDelta;
        longitudeSum += longitudeDelta;
        const double latitude = double(latitudeSum) / 1e6;
        const double longitude = double(longitudeSum) / 1e6;
        const QGeoCoordinate coordinate(latitude, longitude);
        if (coordinate.isValid()) {
            polyline.points.append(coordinate);
        } else if (polyline.invalidPoints++ == 0) {
            polyline.firstInvalidLatitude = latitude;
            polyline.firstInvalidLongitude = longitude;
        }
    }
    return polyline;
}

bool GlobalUtils::copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    // A FIFO or a device would be read for ever.
    if (!MFRegularFile::open(in))
        return false;
    QFile out(target);
    // From here on the target's old content is gone, and a failed copy leaves what was written so
    // far.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    bool ok = true;
    QByteArray buffer(int(CopyBufferSize), Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), CopyBufferSize);
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read) {
            qWarning() << "Error while writing data.";
            ok = false;
        }
    }
    // QFile buffers writes, so a full disk may show only when flushing or closing; that is why
    // error() is read after close().
    if (!out.flush())
        ok = false;
    out.close();
    return ok && out.error() == QFileDevice::NoError;
}
