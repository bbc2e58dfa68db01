#pragma once

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

/**
 * Texts in the user's language that belong to no single screen: the titles of
 * user messages and the translated region and overlay names shown by the
 * download catalogues.
 *
 * The handler never loads a translation itself: GlobalSettings::selectLanguage
 * installs one and then calls reloadTranslations, which translates every text
 * anew with the translators installed at that moment.
 *
 * The handler lives on the GUI thread; a job on another thread that reports
 * with a title takes it there before it starts.
 */
class GlobalLanguageHandler : public QObject
{
    Q_OBJECT
    /// Title of messages that report a failure.
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY errorTitleChanged)
    /// Title of messages that report a completed operation.
    Q_PROPERTY(QString successTitle READ successTitle NOTIFY successTitleChanged)

public:
    /// The process-wide handler, created (and translated) on the first call.
    static GlobalLanguageHandler *getInstance();

    explicit GlobalLanguageHandler(QObject *parent = nullptr);

    QString errorTitle() const { return m_errorTitle; }
    QString successTitle() const { return m_successTitle; }

    /// English region names of the map catalogue mapped to their names in the current language.
    const QHash<QString, QString> &regionNameTranslations() const { return m_regionNameTranslations; }
    /// Overlay identifiers of the overlay catalogue mapped to their texts in the current language.
    const QHash<QString, QString> &categoryNameTranslations() const { return m_categoryNameTranslations; }

    /**
     * The message of a write that the database refused: @p notDone, a
     * sentence saying what was not done (that a map was not deleted, say),
     * then why. Every refused write is told in these words.
     */
    static QString refusedWriteMessage(const QString &notDone);
    /// The most names a message names: the rest it counts.
    static constexpr int NamesInAMessage = 10;
    /**
     * @p names as a message names the several things it is about (those a
     * refused write leaves as they were, the files that are missing): the
     * first NamesInAMessage of them (all when one more would be left), each
     * in the quotation marks of the interface's language as a message naming
     * one quotes it and cut to ShownText::NameLength, separated by commas,
     * then how many more there are ("\"Well\", \"Gate\" and 1,990 more").
     * However many and however long the names, the message stays short
     * enough to show whole, up to the reason that ends it. Every list of
     * names in a message is made here.
     */
    static QString quotedNames(const QStringList &names);

    /// Translates the titles and the values of both tables with the installed translators.
    void reloadTranslations();

Q_SIGNALS:
    void errorTitleChanged(QString errorTitle);
    void successTitleChanged(QString successTitle);

private:
    bool update_errorTitle(const QString &errorTitle);
    bool update_successTitle(const QString &successTitle);

    static QSharedPointer<GlobalLanguageHandler> s_instance;

    QString m_errorTitle;
    QString m_successTitle;
    QHash<QString, QString> m_regionNameTranslations;
    QHash<QString, QString> m_categoryNameTranslations;
};
