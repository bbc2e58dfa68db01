// Which files of the data folders the rows name.

#include "DatabaseManager.h"

#include "sqlite/SqliteStatement.h"

#include <QFileInfo>

namespace {

/// The question whether a row names a file, with the texts it binds, in the stored (escaped) form.
struct Question
{
    QString sql;
    QStringList values;
};

/**
 * The question for the file or folder @p path of the folder of @p kind:
 * records keep a file by its short form (DataFolders::toStoredPath()) or,
 * having come from elsewhere, by its full path. A style's theme lies in a
 * folder of its archive, which its row names by the path it starts with.
 */
Question questionFor(DataFolders::Kind kind, const QString &path, const DataFolders &folders)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    const QString stored = folders.toStoredPath(kind, full);
    const QString name = QFileInfo(full).fileName();
    const auto quoted = [](const QString &text) { return DatabaseManager::quoteQuotes(text); };
    switch (kind) {
    case DataFolders::OfflineMaps:
        return {QStringLiteral("SELECT 1 FROM MAPS WHERE map_filename IN (?1, ?2) LIMIT 1"),
                {quoted(stored), quoted(full)}};
    case DataFolders::MapStyles:
        return {QStringLiteral("SELECT 1 FROM MAPSTYLES WHERE style_filename IN (?1, ?2) "
                               "OR substr(style_filename, 1, length(?3)) = ?3 "
                               "OR substr(style_filename, 1, length(?4)) = ?4 LIMIT 1"),
                {quoted(stored), quoted(full), quoted(stored + QLatin1Char('/')), quoted(full + QLatin1Char('/'))}};
    case DataFolders::OfflineOverlays:
        return {QStringLiteral("SELECT 1 FROM APP_PARAMETERS WHERE par_key = ?1 AND par_value IN (?2, ?3) LIMIT 1"),
                {quoted(QStringLiteral("filepath")), quoted(stored), quoted(full)}};
    case DataFolders::Icons:
        return {QStringLiteral("SELECT 1 FROM POI WHERE poi_attachment2 = ?1 OR poi_icon = ?1 "
                               "UNION ALL SELECT 1 FROM GENERIC_CATEGORY WHERE cat_icon = ?1 LIMIT 1"),
                {quoted(name)}};
    case DataFolders::MediaCache:
        // A waypoint keeps its medium by its full path, which a moved folder changes: its name tells.
        return {QStringLiteral("SELECT 1 FROM POI WHERE poi_attachment IN (?1, ?2) "
                               "OR substr(poi_attachment, -length(?3)) = ?3 LIMIT 1"),
                {quoted(full), quoted(name), quoted(QLatin1Char('/') + name)}};
    case DataFolders::DatabaseCache:
        return {QStringLiteral("SELECT 1 FROM MAPS WHERE map_cachefile = ?1 LIMIT 1"), {quoted(name)}};
    case DataFolders::ElevationData:
        break;
    }
    return {};
}

} // namespace

std::optional<bool> DatabaseManager::rowsNameFile(DataFolders::Kind kind, const QString &path,
                                                  const DataFolders &folders)
{
    const Question question = questionFor(kind, path, folders);
    // Height files are a cache that no row names.
    if (question.sql.isEmpty())
        return false;
    bool named = false;
    const bool read = runLocked([&] {
        sqlite::SqliteStatement select(m_database, question.sql);
        for (int i = 0; i < question.values.size(); ++i)
            select.bindText(i + 1, question.values.at(i));
        named = select.fetchRow();
    });
    if (!read)
        return std::nullopt;
    return named;
}
