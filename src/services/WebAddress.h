#pragma once

#include <QString>

class QUrl;

/**
 * Rules for the addresses the program fetches from the web and the texts it
 * logs about them.
 */
namespace WebAddress {

/**
 * Whether @p url is an http or https address with a host: the only kind the
 * program downloads from or offers to open. Qt's network access would also
 * read "file:", "qrc:" and "data:" addresses.
 */
bool isWeb(const QUrl &url);

/**
 * @p text (an error text of Qt's network access, say) with the query of every
 * http or https address in it left out, since a query can carry a key or a
 * password.
 */
QString withoutQueries(const QString &text);

/**
 * @p text with the user name, password and query of every http or https
 * address in it left out: the form in which messages and log lines name an
 * address, since each of these parts can carry a key or a password.
 */
QString withoutSecrets(const QString &text);

} // namespace WebAddress
