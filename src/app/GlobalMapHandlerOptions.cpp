// Storing the options that the options pages of providers, services and
// overlay sources edit: only what the database took stays.

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <DatabaseParameterInterface.h>

#include <QJSValue>
#include <QtDebug>

namespace {

/// The name the pages show for @p object: a service's or source's name, a provider's name.
QString shownName(QObject *object)
{
    const QVariant name = object->property("name");
    if (name.isValid())
        return name.toString();
    QString providerName;
    QMetaObject::invokeMethod(object, "getProviderName", Q_RETURN_ARG(QString, providerName));
    return providerName;
}

} // namespace

bool GlobalMapHandler::storeOptions(QObject *object, const QJSValue &change)
{
    auto *options = qobject_cast<DatabaseParameterInterface *>(object);
    if (!options) {
        qWarning("storeOptions: no object with options given");
        return false;
    }
    const QHash<QString, QString> before = options->getOptions();
    if (change.isCallable()) {
        const QJSValue result = QJSValue(change).call();
        if (result.isError()) {
            qWarning().noquote() << "storeOptions: the change failed:" << result.toString();
            options->setOptions(before);
            return false;
        }
    }
    if (!m_database->addDatabaseParameterItem(options)) {
        // What the object does (its address, whether it sends) follows what is stored.
        options->setOptions(before);
        showRefusedWrite(tr("The options of \"%1\" were not saved.").arg(shownName(object)));
        return false;
    }
    return true;
}
