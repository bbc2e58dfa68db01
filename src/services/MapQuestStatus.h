#pragma once

#include <QJsonObject>
#include <QString>

/**
 * The status block "info" that MapQuest's web services put into every JSON
 * answer: a "statuscode" (0 for success) and the service's "messages".
 */
namespace MapQuestStatus {

/// The "statuscode" of the answer's "info", read as an integer; 0 when there is none or it is no number.
int statusCode(const QJsonObject &root);

/**
 * The service's messages joined without separator, when "info" holds both a
 * "statuscode" other than 0 and "messages"; else an empty text. Cut to
 * ShownText::DescriptionLength: they are shown in a message box.
 */
QString failureMessages(const QJsonObject &root);

} // namespace MapQuestStatus
