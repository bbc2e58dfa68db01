/*
 * Turns a catalogue server's JSON list into objects and reads single values without failing: a bad
 * value becomes an empty text or 0. readProducts() fills the list, and text() then takes a field
 * from one of its objects; shownText() and size() build on it, so a wrong JSON type is handled in
 * one place. No state is kept between calls.
 */
#include "CatalogueReply.h"

#include <DefaultMapServers.h>
#include <ShownText.h>
#include <WebAddress.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

CatalogueReply::Reading CatalogueReply::readProducts(const QByteArray &data, QList<QJsonObject> *products)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (document.isNull())
        return Reading::NoJson;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        const QJsonObject product = element.toObject();
        if (!product.contains(QLatin1String("cat")))
            continue;
        // Tested before the append, so 10000 products still pass and one more empties the list.
        // Skipped elements do not count, but entries already in the list do.
        if (products->size() == MaxListEntries) {
            products->clear();
            return Reading::TooManyEntries;
        }
        products->append(product);
    }
    return Reading::Read;
}

QString CatalogueReply::tooManyEntriesMessage()
{
    const QUrl server(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost));
    // translate() fills in %Ln with the number and picks the plural form; arg() then fills in %1.
    return QCoreApplication::translate("CatalogueReply", "The catalogue of %1 lists more than %Ln entries.", nullptr,
                                       MaxListEntries)
        .arg(server.host());
}

QString CatalogueReply::text(const QJsonObject &product, QLatin1String key)
{
    return product.value(key).toString();
}

QString CatalogueReply::shownText(const QJsonObject &product, QLatin1String key)
{
    return ShownText::cut(text(product, key), ShownText::NameLength);
}

qlonglong CatalogueReply::size(const QJsonObject &product, QLatin1String key)
{
    bool ok = false;
    // The text "1024" gives 1024, while the JSON number 1024 reads as empty text and so as 0, like
    // a value beyond 64 bits.
    const qlonglong value = text(product, key).toLongLong(&ok, 10);
    return ok ? value : 0;
}

qlonglong CatalogueReply::localMidnight(const QString &date)
{
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() : 0;
}

QString CatalogueReply::webAddress(const QString &address)
{
    // The address reaches the web browser and the downloader: "file:",
    // "javascript:" and the like must never come from a reply.
    return WebAddress::isWeb(QUrl(address, QUrl::TolerantMode)) ? address : QString();
}

QString CatalogueReply::capitalised(const QString &heading)
{
    return heading.isEmpty() ? heading : heading.left(1).toUpper() + heading.mid(1);
}
