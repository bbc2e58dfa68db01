#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

class QByteArray;

/**
 * Reading the list replies of the catalogues of the program's own server.
 *
 * A reply is a JSON array of objects, one per product or style. Whatever a
 * server (or anyone between it and the user) sends is outside input: values
 * of the wrong JSON type read as empty, sizes that are no decimal integer as
 * 0, addresses that are not http or https as none, texts that are shown are
 * cut to the lengths of ShownText, and a list of more than MaxListEntries
 * entries is refused.
 */
namespace CatalogueReply {

/// The longest list reply read: far above a real catalogue, far below the memory of any machine.
constexpr qint64 MaxListBytes = 16 * 1024 * 1024;
/// The most entries a list may hold: each becomes an object and a row of a page.
constexpr int MaxListEntries = 10000;

/// How reading a list reply ended.
enum class Reading { Read, NoJson, TooManyEntries };

/**
 * The products of the reply @p data into @p products: the objects of a
 * top-level array, other elements and objects without "cat" left out; none
 * for a top-level object. NoJson when @p data is no JSON document at all,
 * TooManyEntries (and no products) for more than MaxListEntries products.
 */
Reading readProducts(const QByteArray &data, QList<QJsonObject> *products);
/// The message for a list of more than MaxListEntries entries, naming the catalogue's server.
QString tooManyEntriesMessage();

/// The string value of @p key; empty when it is missing or not a string.
QString text(const QJsonObject &product, QLatin1String key);
/// The string value of @p key for a name, heading or version, cut to ShownText::NameLength.
QString shownText(const QJsonObject &product, QLatin1String key);

/// The decimal integer of @p key's string value; 0 when it is none.
qlonglong size(const QJsonObject &product, QLatin1String key);

/// Milliseconds since the epoch of local midnight on the "yyyy-MM-dd" date @p date; 0 for no such date.
qlonglong localMidnight(const QString &date);

/// @p address when it is an absolute http or https address, else the empty text.
QString webAddress(const QString &address);

/// @p heading with its first character in upper case.
QString capitalised(const QString &heading);

} // namespace CatalogueReply
