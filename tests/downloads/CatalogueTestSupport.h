#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

/// Helpers shared by the tests of the catalogues of the program's own server.
namespace CatalogueTestSupport {

/// A list reply of the catalogue server holding @p products.
inline QByteArray listReply(const QJsonArray &products)
{
    return QJsonDocument(products).toJson(QJsonDocument::Compact);
}

/**
 * Records what a catalogue tells its page, in order: "close" for
 * closeProgressInfo(), "message: TEXT | TITLE" for showMessage().
 */
class PageEvents : public QObject
{
public:
    template <class Catalogue>
    explicit PageEvents(Catalogue *catalogue)
    {
        connect(catalogue, &Catalogue::closeProgressInfo, this, [this] { events << QStringLiteral("close"); });
        connect(catalogue, &Catalogue::showMessage, this, [this](const QString &message, const QString &title) {
            events << QStringLiteral("message: %1 | %2").arg(message, title);
        });
    }

    QStringList events;
};

} // namespace CatalogueTestSupport
