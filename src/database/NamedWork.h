#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDataStream;

/**
 * A piece of work as the end of the program and the next start name it to
 * the user ("the view of the map", "the changes of the track "Walk""): the
 * text of the interface as written in the sources, untranslated, with the
 * user's names and a count apart. So it is told in the language of whoever
 * tells it, also when a run in another language kept it. A text that came in
 * words already (a record of an earlier version, the text of an operation)
 * is told as it is.
 *
 * The file of unstored work keeps it (UnstoredWork); a stream of
 * QDataStream::Qt_5_15.
 */
class NamedWork
{
public:
    /// The most names a text takes (%1 to %9).
    static constexpr int mostNames = 9;

    NamedWork() = default;
    /**
     * The text @p source of the translation context @p context, marked for
     * translation where it is written (QT_TRANSLATE_NOOP, or
     * QT_TRANSLATE_N_NOOP with a @p count for its %n), whose %1, %2, … are
     * @p names (mostNames at most).
     */
    NamedWork(const char *context, const char *source, const QStringList &names = {}, int count = -1);
    /// @p text, told as it is.
    static NamedWork asWritten(const QString &text);

    bool isEmpty() const { return m_source.isEmpty(); }
    /// The text in the language of the interface now, each name in its place as it is.
    QString text() const;
    /// text() of each of @p works, each text once.
    template<typename Works>
    static QStringList texts(const Works &works)
    {
        QStringList texts;
        for (const NamedWork &work : works) {
            const QString text = work.text();
            if (!texts.contains(text))
                texts << text;
        }
        return texts;
    }

    bool operator==(const NamedWork &other) const;
    bool operator!=(const NamedWork &other) const { return !(*this == other); }

    friend QDataStream &operator<<(QDataStream &stream, const NamedWork &work);
    /// Anything malformed sets the stream's status and leaves @p work empty.
    friend QDataStream &operator>>(QDataStream &stream, NamedWork &work);

private:
    /// Empty for a text told as it is.
    QByteArray m_context;
    /// The source text, or the text told as it is, in UTF-8.
    QByteArray m_source;
    QStringList m_names;
    qint32 m_count = -1;
};
