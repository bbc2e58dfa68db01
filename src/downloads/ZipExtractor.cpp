#include "ZipExtractor.h"

#include "GlobalUtils.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtDebug>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr zip_uint64_t ReadBufferSize = 1024 * 1024;

struct ZipCloser
{
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

/// What the extraction does with one entry of the archive.
struct Entry
{
    zip_uint64_t index = 0;
    QString name;           ///< as the archive names it, backslashes read as slashes
    QStringList components; ///< the relative path below the target
    bool isFolder = false;
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
};

QString libzipError(zip_t *zip)
{
    return QString::fromUtf8(zip_strerror(zip));
}

/// The components of @p name below the target, without empty and "."
/// components; empty when the name would leave the target (absolute, with a
/// drive letter or a ".." component) or names nothing.
QStringList safeComponents(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return {};
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0) < QChar(0x80)
        && name.at(0).isLetter())
        return {};
    QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    components.removeAll(QStringLiteral("."));
    if (components.contains(QStringLiteral("..")))
        return {};
    return components;
}

/// Whether the entry @p name is one of the files macOS adds to archives:
/// folder settings, resource forks and other hidden files and folders.
bool isMacEntry(const QString &name, const QStringList &components)
{
    if (name == QLatin1String("_MACOSX") || name == QLatin1String(".DS_Store")) {
        qDebug().noquote() << "Ignore:" << name;
        return true;
    }
    return std::any_of(components.cbegin(), components.cend(), [](const QString &component) {
        return component.startsWith(QLatin1Char('.')) || component == QLatin1String("__MACOSX");
    });
}

/// The Unix file type of the entry (S_IFLNK, S_IFIFO …); 0 when the archive stores none.
mode_t unixFileType(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return 0;
    if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X)
        return 0;
    return mode_t(attributes >> 16) & S_IFMT;
}

bool isFolderEntry(zip_t *zip, zip_uint64_t index, const QString &name)
{
    if (name.endsWith(QLatin1Char('/')))
        return true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    constexpr zip_uint32_t DosFolderAttribute = 0x10;
    return (attributes & DosFolderAttribute) != 0;
}

/// Whether something, a dangling symbolic link included, has the path @p path.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/**
 * Creates the folders @p components below @p base one level at a time, so
 * that none is entered through a symbolic link or created outside @p base.
 * Returns the path of the deepest folder, or an empty text when a component
 * is a link or a file, or cannot be created.
 */
QString makeFolders(const QString &base, const QStringList &components)
{
    QString path = base;
    for (const QString &component : components) {
        path += QLatin1Char('/') + component;
        // A failed mkdir shows below, unless another writer made the folder meanwhile.
        if (!isTaken(path))
            QDir().mkdir(path);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isDir()) {
            qWarning().noquote() << "Error creating sub-path:" << path;
            return QString();
        }
    }
    return path;
}

/// The read buffer of one extraction, grown to the largest read it has seen
/// and left uninitialised: most entries are small, a map is large.
class ReadBuffer
{
public:
    /// The buffer, at least @p size bytes long.
    char *reserve(zip_uint64_t size)
    {
        if (size > m_size) {
            m_data.reset(new char[size]);
            m_size = size;
        }
        return m_data.get();
    }
    const char *data() const { return m_data.get(); }

private:
    std::unique_ptr<char[]> m_data;
    zip_uint64_t m_size = 0;
};

/**
 * Streams the entry into @p out, checking it against the archive's directory
 * as it goes. Returns an empty text when every byte arrived and the size and
 * CRC match, else what went wrong.
 */
QString writeEntry(zip_t *zip, const Entry &entry, QFile &out, ReadBuffer &buffer)
{
    const ZipEntryFile file(zip_fopen_index(zip, entry.index, 0));
    if (!file)
        return libzipError(zip);
    zip_uint64_t written = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        // One byte more than the declared rest shows an entry that grows past it.
        const zip_uint64_t wanted = qMin(ReadBufferSize, entry.size - written + 1);
        const zip_int64_t read = zip_fread(file.get(), buffer.reserve(wanted), wanted);
        if (read < 0)
            return QString::fromUtf8(zip_file_strerror(file.get()));
        if (read == 0)
            break;
        if (zip_uint64_t(read) > entry.size - written)
            return QStringLiteral("larger than its declared size of %1 bytes").arg(entry.size);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), uInt(read));
        if (out.write(buffer.data(), read) != read)
            return out.errorString();
        written += zip_uint64_t(read);
    }
    if (written != entry.size)
        return QStringLiteral("%1 of %2 bytes").arg(written).arg(entry.size);
    if (crc != entry.crc)
        return QStringLiteral("CRC mismatch");
    return QString();
}

/// Reads what the extraction needs of each entry; stops at the first entry
/// that cannot be read, as the extraction does.
std::vector<Entry> readEntries(zip_t *zip)
{
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char *name = zip_get_name(zip, zip_uint64_t(index), ZIP_FL_ENC_STRICT);
        if (!name || zip_stat_index(zip, zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_CRC)) {
            qWarning().noquote() << "zip_stat_index() failed!" << libzipError(zip);
            break;
        }
        Entry entry;
        entry.index = zip_uint64_t(index);
        entry.name = QString::fromUtf8(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.components = safeComponents(entry.name);
        entry.isFolder = isFolderEntry(zip, entry.index, entry.name);
        entry.size = stat.size;
        entry.crc = stat.crc;
        entries.push_back(entry);
    }
    return entries;
}

/// The work of one extraction: the archive, the target and the caller's choices.
class Extraction
{
public:
    Extraction(zip_t *zip, const QString &target, const QSet<QString> &suffixes,
               bool keepSubfolders, bool skipMacEntries, bool overwrite, bool singleFile)
        : m_zip(zip)
        , m_target(target)
        , m_suffixes(suffixes)
        , m_keepSubfolders(keepSubfolders)
        , m_skipMacEntries(skipMacEntries)
        , m_overwrite(overwrite)
        , m_singleFile(singleFile)
    {
    }

    /// Whether @p entry is a file to write (or, with subfolders, a folder to make).
    bool wanted(const Entry &entry) const
    {
        if (entry.components.isEmpty()) {
            qWarning().noquote() << "ZipExtractor: refusing unsafe entry name:" << entry.name;
            return false;
        }
        if (m_skipMacEntries && isMacEntry(entry.name, entry.components))
            return false;
        if (entry.isFolder)
            return m_keepSubfolders;
        const mode_t type = unixFileType(m_zip, entry.index);
        if (S_ISLNK(type)) {
            qWarning().noquote() << "ZipExtractor: skipping symbolic link:" << entry.name;
            return false;
        }
        // Pipes, devices and sockets: nothing a map or style consists of.
        if (type != 0 && !S_ISREG(type) && !S_ISDIR(type)) {
            qWarning().noquote() << "ZipExtractor: skipping special entry:" << entry.name;
            return false;
        }
        // Kept folder names are used as they are (libzip refuses an archive
        // whose UTF-8 names hold control characters and reads code page 437's
        // as symbols); flat names are cleaned (flatName()).
        if (!m_keepSubfolders && flatName(entry).isEmpty()) {
            qWarning().noquote() << "ZipExtractor: refusing entry without a usable name:" << entry.name;
            return false;
        }
        return m_suffixes.isEmpty()
            || m_suffixes.contains(QFileInfo(entry.components.last()).suffix());
    }

    /// Makes the folder of a folder entry; writes a file entry and returns its path.
    QString apply(const Entry &entry)
    {
        if (entry.isFolder) {
            makeFolders(m_target, entry.components);
            return QString();
        }
        const QString folder = m_keepSubfolders
            ? makeFolders(m_target, entry.components.mid(0, entry.components.size() - 1))
            : m_target;
        if (folder.isEmpty()) {
            extractionFailed(entry, m_target + QLatin1Char('/') + entry.components.join(QLatin1Char('/')),
                             QStringLiteral("no folder to write into"));
            return QString();
        }
        const QString name = m_keepSubfolders ? entry.components.last() : flatName(entry);
        QString path = folder + QLatin1Char('/') + name;

        WholeFile part(folder);
        // A flush to the disk for each of the many files of a style or of
        // height tiles would take seconds; a map or an overlay is one file.
        part.setSyncToDisk(m_singleFile);
        if (!part.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            extractionFailed(entry, path, part.errorString());
            return QString();
        }
        const QString error = writeEntry(m_zip, entry, part, m_buffer);
        if (!error.isEmpty()) {
            part.discard();
            extractionFailed(entry, path, error);
            return QString();
        }

        if (m_keepSubfolders || m_overwrite) {
            // A rename replaces a link at the target; it never writes through it.
            if (part.commitReplacing(path))
                return path;
        } else {
            if (part.commit(path))
                return path;
            const QFileInfo bare(name);
            const QString placed = part.commitToFreeName(bare.completeBaseName(), bare.suffix());
            if (!placed.isEmpty())
                return placed;
        }
        extractionFailed(entry, path, part.errorString());
        return QString();
    }

private:
    /// The bare name a file lands under in the target when folders are not
    /// kept: cleaned of what file names may not hold; empty when nothing is left.
    static QString flatName(const Entry &entry)
    {
        return GlobalUtils::makeFilenameValid(entry.components.last()).trimmed();
    }

    static void extractionFailed(const Entry &entry, const QString &path, const QString &reason)
    {
        qWarning().noquote().nospace()
            << "Error extracting " << entry.name << " to " << path << ": " << reason;
    }

    zip_t *const m_zip;
    const QString m_target;
    const QSet<QString> &m_suffixes;
    const bool m_keepSubfolders;
    const bool m_skipMacEntries;
    const bool m_overwrite;
    /// Whether the extraction writes one file at most.
    const bool m_singleFile;
    ReadBuffer m_buffer;
};

/// Whether @p bytes more fit on the file system of @p folder, leaving the margin free.
bool fitsFreeSpace(const QString &folder, zip_uint64_t bytes)
{
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    if (available < 0)
        return true; // unknown: the writes themselves will tell
    const qint64 usable = available - ZipExtractor::FreeSpaceMargin;
    if (usable >= 0 && bytes <= zip_uint64_t(usable))
        return true;
    qWarning().noquote() << "ZipExtractor: not enough free space in" << folder << "for" << bytes
                         << "bytes," << available << "available";
    return false;
}

} // namespace

QStringList ZipExtractor::extract(const QString &zipFile, const QString &targetFolder,
                                  QSet<QString> suffixes, bool keepSubfolders,
                                  bool skipMacEntries, int maxFiles, bool overwrite,
                                  qint64 maxBytes)
{
    if (!QFileInfo::exists(zipFile)) {
        qWarning().noquote() << "ZipExtractor: file does not exist:" << zipFile;
        return {};
    }
    // An empty folder would be the working folder, which no caller means.
    const QString target = QDir::cleanPath(QDir(targetFolder).absolutePath());
    if (targetFolder.isEmpty() || !QDir().mkpath(target)) {
        qWarning().noquote() << "ZipExtractor: error creating directory:" << targetFolder;
        return {};
    }
    int error = 0;
    const ZipArchive zip(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error));
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        qWarning().noquote() << "Error reading ZIP file:" << zipFile
                             << QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return {};
    }

    Extraction extraction(zip.get(), target, suffixes, keepSubfolders, skipMacEntries, overwrite,
                          maxFiles == 1);
    const int limit = maxFiles > 0 ? maxFiles : DefaultMaxFiles;
    std::vector<Entry> plan;
    int files = 0;
    zip_uint64_t bytes = 0;
    for (Entry &entry : readEntries(zip.get())) {
        if (!extraction.wanted(entry))
            continue;
        // The space of the files that would be written if none failed.
        if (!entry.isFolder && ++files <= limit)
            bytes = entry.size > ~bytes ? ~zip_uint64_t(0) : bytes + entry.size;
        plan.push_back(std::move(entry));
    }
    if (maxBytes > 0 && (files > limit || bytes > zip_uint64_t(maxBytes))) {
        qWarning().noquote() << "ZipExtractor: refusing" << zipFile << "with" << files
                             << "files of" << bytes << "bytes; at most" << limit << "files of"
                             << maxBytes << "bytes are taken";
        return {};
    }
    if (!fitsFreeSpace(target, bytes))
        return {};

    QStringList written;
    for (const Entry &entry : plan) {
        if (written.size() == limit) {
            if (maxFiles <= 0)
                qWarning().noquote() << "ZipExtractor: stopped after" << limit << "files:" << zipFile;
            break;
        }
        const QString path = extraction.apply(entry);
        if (!path.isEmpty())
            written.append(path);
    }
    return written;
}
