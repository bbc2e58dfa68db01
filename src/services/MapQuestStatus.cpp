/*
 * Picks the status out of a MapQuest answer and turns a failing one into a single text of limited
 * length.
 */
#include "MapQuestStatus.h"

#include "ShownText.h"

#include <QJsonArray>

int MapQuestStatus::statusCode(const QJsonObject &root)
{
    return root.value(QLatin1String("info")).toObject().value(QLatin1String("statuscode")).toInt();
}

QString MapQuestStatus::failureMessages(const QJsonObject &root)
{
    const QJsonObject info = root.value(QLatin1String("info")).toObject();
    if (!info.contains(QLatin1String("statuscode")) || !info.contains(QLatin1String("messages"))
        || statusCode(root) == 0)
        return QString();
    QString messages;
    for (const QJsonValue &message : info.value(QLatin1String("messages")).toArray()) {
        messages += message.toString();
        // Text beyond the limit already makes the cut below necessary, and no later message could
        // show, so joining ends here.
        if (messages.size() > ShownText::DescriptionLength)
            break;
    }
    return ShownText::cut(messages, ShownText::DescriptionLength);
}
