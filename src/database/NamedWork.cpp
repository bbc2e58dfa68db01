/*
 * Builds the text that names a piece of work and moves such names through a stream. Source text,
 * names and count stay separate until text() translates the source and puts the names in. A text
 * without a context skips both steps. Reading fills a separate object and hands it over only when
 * the stream is still fine at the end.
 */
#include "NamedWork.h"

#include <QCoreApplication>
#include <QDataStream>

NamedWork::NamedWork(const char *context, const char *source, const QStringList &names, int count)
    : m_context(context)
    , m_source(source)
    , m_names(names.mid(0, mostNames))
    , m_count(count)
{
}

NamedWork NamedWork::asWritten(const QString &text)
{
    NamedWork work;
    work.m_source = text.toUtf8();
    return work;
}

QString NamedWork::text() const
{
    if (m_context.isEmpty())
        return QString::fromUtf8(m_source);
    const QString translated =
        QCoreApplication::translate(m_context.constData(), m_source.constData(), nullptr, m_count);
    // In one pass: a name that holds "%2" stays as the user wrote it.
    QString text;
    text.reserve(translated.size());
    for (int i = 0; i < translated.size(); ++i) {
        const QChar c = translated.at(i);
        // A single digit is read, so "%12" is the first name followed by "2". With two names, "%3"
        // stays in the text as written.
        const int digit = i + 1 < translated.size() ? translated.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && digit >= 1 && digit <= m_names.size()) {
            text += m_names.at(digit - 1);
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

bool NamedWork::operator==(const NamedWork &other) const
{
    return m_context == other.m_context && m_source == other.m_source && m_names == other.m_names
        && m_count == other.m_count;
}

QDataStream &operator<<(QDataStream &stream, const NamedWork &work)
{
    stream << work.m_context << work.m_source << quint32(work.m_names.size());
    for (const QString &name : work.m_names)
        stream << name;
    return stream << work.m_count;
}

QDataStream &operator>>(QDataStream &stream, NamedWork &work)
{
    work = NamedWork();
    NamedWork read;
    quint32 names = 0;
    stream >> read.m_context >> read.m_source >> names;
    // The limit is checked before the loop, so a corrupt count cannot make it run on.
    if (stream.status() != QDataStream::Ok || names > quint32(NamedWork::mostNames)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    for (quint32 i = 0; i < names; ++i) {
        QString name;
        stream >> name;
        read.m_names << name;
    }
    stream >> read.m_count;
    if (stream.status() == QDataStream::Ok)
        work = read;
    return stream;
}
