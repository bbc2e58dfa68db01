#pragma once

#include <CancelableProcess.h>
#include <DatabaseParameterInterface.h>

#include <QGeoCoordinate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

/**
 * An elevation provider: turns a list of positions into a list of heights
 * in metres.
 *
 * Every request ends with one answer, altitudeReady(): on success one height
 * per requested point in request order together with the points it belongs
 * to and an empty error, or the translated reason why some points have none
 * (a failed download of their height data); on failure empty lists and the
 * translated error;
 * when nothing was found empty lists and an empty error. NoHeight in a
 * successful answer marks a point without a height. A request the user
 * cancels ends with processingCanceled() instead. The signals may come from
 * a pool thread; the constructor registers their container types so that
 * they can be queued.
 */
class AbstractAltitudeDataProvider : public QObject, public DatabaseParameterInterface, public CancelableProcess
{
    Q_OBJECT
    Q_INTERFACES(DatabaseParameterInterface CancelableProcess)

public:
    /// The height of a point for which there is none.
    static constexpr float NoHeight = -20000.0f;

    /**
     * @p name is the display name's source text, marked with QT_TR_NOOP in the
     * subclass and translated in its context whenever it is read, so that it
     * follows a language switch; @p identifier is the fixed text hash() is
     * computed from.
     */
    AbstractAltitudeDataProvider(const QString &name, const QString &identifier, bool requiresOnlineAccess,
                                 QObject *parent = nullptr);

    /// Asks for the height of one point: getAltitude() with a list of it.
    virtual void getAltitude(const QGeoCoordinate &coordinate);
    /// Asks for the heights of @p coordinates.
    virtual void getAltitude(const QList<QGeoCoordinate> &coordinates) = 0;
    /// Releases what the provider holds open; called before another provider becomes current.
    Q_INVOKABLE virtual void deinitialize() {}

    Q_INVOKABLE bool hasOptions() override { return false; }
    void setOptions(const QHash<QString, QString> &options) override { Q_UNUSED(options) }
    QHash<QString, QString> getOptions() override { return {}; }
    unsigned int hash() const override;
    Q_INVOKABLE QString getQmlOptionsPageUrl() override { return QString(); }

    /// The display name, translated in the language installed now.
    Q_INVOKABLE QString getProviderName() const;
    Q_INVOKABLE bool requiresOnlineAccess() const { return m_requiresOnlineAccess; }

    /// Whether @p a's name sorts before @p b's, case-sensitively.
    static bool compare_name_asc(const AbstractAltitudeDataProvider *a, const AbstractAltitudeDataProvider *b);

Q_SIGNALS:
    void altitudeReady(const QVector<float> &altitude, const QList<QGeoCoordinate> &coordinates,
                       const QString &error);
    /// A text for the progress indicator while a request runs.
    void progressMessage(const QString &message);
    /// The request ended because the user cancelled it; no altitudeReady() follows.
    void processingCanceled();

protected:
    /// Answers a request with @p error and no heights.
    void answerError(const QString &error);

private:
    const QString m_name;
    const QString m_identifier;
    const bool m_requiresOnlineAccess;
};
