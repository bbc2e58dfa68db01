// Which files of the data folders the rows name.

#include "DatabaseManager.h"

#include "sqlite/SqliteStatement.h"

#include <QFileInfo>
#include <QSet>

namespace {

/**
 * How the rows name the files of one folder: the statement that reads every
 * value that may name one (with the texts it binds), and the forms of a
 * file's path that such a value takes, in the stored (escaped) form. Records
 * keep a file by its short form (DataFolders::toStoredPath()) or, having come
 * from elsewhere, by its full path. A style's theme lies in a folder of its
 * archive, which its row names by the path it starts with; a waypoint keeps
 * its medium by its full path, which a moved folder changes, so its name
 * after the last "/" tells.
 */
struct Naming
{
    QString sql;
    QStringList values;
    enum class Rule { Whole, WholeOrFolder, WholeOrLastName, WholeName } rule = Rule::Whole;
};

Naming namingOf(DataFolders::Kind kind)
{
    switch (kind) {
    case DataFolders::OfflineMaps:
        return {QStringLiteral("SELECT map_filename FROM MAPS"), {}, Naming::Rule::Whole};
    case DataFolders::MapStyles:
        return {QStringLiteral("SELECT style_filename FROM MAPSTYLES"), {}, Naming::Rule::WholeOrFolder};
    case DataFolders::OfflineOverlays:
        return {QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_key = ?1"),
                {DatabaseManager::quoteQuotes(QStringLiteral("filepath"))}, Naming::Rule::Whole};
    case DataFolders::Icons:
        return {QStringLiteral("SELECT poi_attachment2 FROM POI WHERE poi_attachment2 <> '' "
                               "UNION SELECT poi_icon FROM POI WHERE poi_icon <> '' "
                               "UNION SELECT cat_icon FROM GENERIC_CATEGORY WHERE cat_icon <> ''"),
                {}, Naming::Rule::WholeName};
    case DataFolders::MediaCache:
        return {QStringLiteral("SELECT DISTINCT poi_attachment FROM POI WHERE poi_attachment <> ''"), {},
                Naming::Rule::WholeOrLastName};
    case DataFolders::DatabaseCache:
        return {QStringLiteral("SELECT map_cachefile FROM MAPS"), {}, Naming::Rule::WholeName};
    case DataFolders::ElevationData:
        break;
    }
    return {};
}

/// The values the rows hold, as one reading of them answers for any number of files.
struct HeldValues
{
    QSet<QString> whole;
    /// Every part of a value before one of its "/".
    QSet<QString> folderParts;
    /// The part of each value after its last "/", of those that have one.
    QSet<QString> lastNames;

    void add(const QString &value, Naming::Rule rule)
    {
        whole.insert(value);
        if (rule == Naming::Rule::WholeOrFolder) {
            for (int slash = value.indexOf(QLatin1Char('/')); slash >= 0; slash = value.indexOf(QLatin1Char('/'), slash + 1))
                folderParts.insert(value.left(slash));
        } else if (rule == Naming::Rule::WholeOrLastName) {
            const int slash = value.lastIndexOf(QLatin1Char('/'));
            if (slash >= 0)
                lastNames.insert(value.mid(slash + 1));
        }
    }

    /// Whether a value names the file @p path of the folder of @p kind.
    bool name(DataFolders::Kind kind, Naming::Rule rule, const QString &path, const DataFolders &folders) const
    {
        const QString full = QFileInfo(path).absoluteFilePath();
        const QString stored = DatabaseManager::quoteQuotes(folders.toStoredPath(kind, full));
        const QString quotedFull = DatabaseManager::quoteQuotes(full);
        const QString name = DatabaseManager::quoteQuotes(QFileInfo(full).fileName());
        switch (rule) {
        case Naming::Rule::WholeName:
            return whole.contains(name);
        case Naming::Rule::Whole:
            return whole.contains(stored) || whole.contains(quotedFull);
        case Naming::Rule::WholeOrFolder:
            return whole.contains(stored) || whole.contains(quotedFull) || folderParts.contains(stored)
                || folderParts.contains(quotedFull);
        case Naming::Rule::WholeOrLastName:
            return whole.contains(quotedFull) || whole.contains(name) || lastNames.contains(name);
        }
        return false;
    }
};

} // namespace

std::optional<bool> DatabaseManager::rowsNameFile(DataFolders::Kind kind, const QString &path,
                                                  const DataFolders &folders)
{
    const std::optional<QSet<QString>> named = rowsNameFiles(kind, {path}, folders);
    if (!named)
        return std::nullopt;
    return !named->isEmpty();
}

std::optional<QSet<QString>> DatabaseManager::rowsNameFiles(DataFolders::Kind kind, const QStringList &paths,
                                                             const DataFolders &folders)
{
    const Naming naming = namingOf(kind);
    // Height files are a cache that no row names.
    if (naming.sql.isEmpty() || paths.isEmpty())
        return QSet<QString>();
    HeldValues held;
    const bool read = runLocked([&] {
        held = HeldValues();
        sqlite::SqliteStatement select(m_database, naming.sql);
        for (int i = 0; i < naming.values.size(); ++i)
            select.bindText(i + 1, naming.values.at(i));
        while (select.fetchRow())
            held.add(select.columnText(0), naming.rule);
    });
    if (!read)
        return std::nullopt;
    QSet<QString> named;
    for (const QString &path : paths) {
        if (held.name(kind, naming.rule, path, folders))
            named.insert(path);
    }
    return named;
}
