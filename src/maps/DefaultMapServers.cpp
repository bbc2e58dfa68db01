/*
 * Looks up base addresses in a JSON file compiled into the program. The first lookup parses the
 * file, and later ones share the resulting object. ownServer() tries an environment variable
 * before it falls back on address().
 */
#include "DefaultMapServers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtGlobal>
#include <QtDebug>

// Outside any namespace, as Q_INIT_RESOURCE requires. The file lives in the
// resources of a static library, which the linker keeps only when they are
// referred to.
static void initResources()
{
    Q_INIT_RESOURCE(maps);
}

namespace {

QJsonObject readServers()
{
    initResources();
    QFile file(QStringLiteral(":/maps/defaultmapservers.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "DefaultMapServers: cannot read" << file.fileName();
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        qWarning() << "DefaultMapServers:" << file.fileName() << "is no JSON object:"
                   << error.errorString();
    // On a parse error or a JSON array this is an empty object, so lookups then end in the warning
    // of address().
    return document.object();
}

} // namespace

QString DefaultMapServers::address(const QString &key)
{
    // Initialised once, even with several threads; a failed read is kept and not retried.
    static const QJsonObject servers = readServers();
    const QString address = servers.value(key).toString();
    if (address.isEmpty())
        qWarning() << "DefaultMapServers: no address for" << key;
    return address;
}

QString DefaultMapServers::ownServer(OwnHost host)
{
    QString override = qEnvironmentVariable("OMBRELIN_OWN_SERVER");
    // A value made only of "/" becomes empty and counts as unset.
    while (override.endsWith(QLatin1Char('/')))
        override.chop(1);
    if (!override.isEmpty())
        return override;
    return address(host == CatalogueHost ? QStringLiteral("ombrelin-catalogue")
                                         : QStringLiteral("ombrelin-download"));
}
