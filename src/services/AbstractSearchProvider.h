#pragma once

#include <CancelableProcess.h>
#include <DatabaseParameterInterface.h>

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QList>
#include <QObject>
#include <QString>

class SearchResult;
class WhatIsHereResult;

/**
 * A place-search service: finds places by a free text (search()) and names
 * the place under a point (whatIsHere()).
 *
 * Each request is answered once, on the GUI thread, by searchFinished() or
 * whatIsHereFinished(), or by processingCanceled() when cancelRequest()
 * stopped it. Its options are stored in the database under hash(), which is
 * also the value of the setting lastSearchProviderId for the current
 * provider.
 */
class AbstractSearchProvider : public QObject, public DatabaseParameterInterface, public CancelableProcess
{
    Q_OBJECT
    Q_INTERFACES(DatabaseParameterInterface CancelableProcess)

public:
    /// The kind of the request that runs or ran last.
    enum RequestKind { SearchRequest = 0, WhatIsHereRequest = 1 };

    /**
     * @p name is the source text of the name shown in the provider list,
     * marked with QT_TR_NOOP in the subclass and translated in its context
     * whenever it is read, so that it follows a language switch; @p identifier
     * the fixed text hash() is computed from.
     */
    AbstractSearchProvider(const QString &name, const QString &identifier, bool requiresOnlineAccess,
                           QObject *parent = nullptr);

    /**
     * Starts a search for @p text, answered in @p language with at most
     * @p limit places. @p center is the centre of the view; with a valid
     * @p viewBox the service prefers places inside it, and with @p bounded
     * keeps to it.
     */
    virtual void search(const QString &text, const QString &language, int limit, const QGeoCoordinate &center,
                        const QGeoRectangle &viewBox, bool bounded) = 0;
    /// Starts the lookup of the name of the place at @p point, seen at @p zoom, in @p language.
    virtual void whatIsHere(const QGeoCoordinate &point, int zoom, const QString &language) = 0;

    Q_INVOKABLE bool hasOptions() override { return false; }
    Q_INVOKABLE QString getQmlOptionsPageUrl() override { return QString(); }
    void setOptions(const QHash<QString, QString> &) override {}
    QHash<QString, QString> getOptions() override { return {}; }
    unsigned int hash() const override;
    /// Releases what the provider holds before another provider becomes current.
    Q_INVOKABLE virtual void deinitialize() {}

    /// The display name, translated in the language installed now.
    Q_INVOKABLE QString getProviderName() const;
    Q_INVOKABLE bool requiresOnlineAccess() const { return m_requiresOnlineAccess; }

    /// Whether @p a's name sorts before @p b's, case-sensitively.
    static bool compare_name_asc(const AbstractSearchProvider *a, const AbstractSearchProvider *b);

Q_SIGNALS:
    /**
     * A search ended. With an empty @p message the search succeeded and
     * @p results (possibly none) are new objects without parent that the
     * receiver takes over; otherwise @p message is the error and the list
     * is empty.
     */
    void searchFinished(const QList<SearchResult *> &results, const QString &message);
    /**
     * A lookup ended: @p result, new and without parent, is the receiver's to
     * delete; null when nothing was found (empty @p message) or it failed.
     */
    void whatIsHereFinished(WhatIsHereResult *result, const QString &message);
    /// A status text while a request runs.
    void progressMessage(const QString &message);
    /// The running request was cancelled; no finished signal follows.
    void processingCanceled();

protected:
    RequestKind requestKind() const { return m_requestKind; }
    void setRequestKind(RequestKind kind) { m_requestKind = kind; }

private:
    const QString m_name;
    const QString m_identifier;
    const bool m_requiresOnlineAccess;
    RequestKind m_requestKind = SearchRequest;
};
