/*
 * Shortens over-long text so that the ellipsis takes the place of its last permitted unit.
 */
#include "ShownText.h"

QString ShownText::cut(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    QString start = text.left(qMax(0, maxLength - 1));
    if (!start.isEmpty() && start.at(start.size() - 1).isHighSurrogate())
        start.chop(1);
    return start + QChar(0x2026);
}
