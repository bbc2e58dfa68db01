#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

/**
 * The height-file archives that the providers of this program are
 * downloading or extracting. Several providers share one folder (the
 * elevation provider of the application, the provider of each hillshade
 * thread, the reader of the 3D view): each claims an archive before it
 * writes it and releases it once the archive is extracted or deleted, so
 * that none downloads again what another one is writing. released() tells
 * the providers that wait for a file another one fetches.
 *
 * Archives are named by the paths they would have in the folder; they are
 * written into hidden temporaries (WholeFile), and no file of those names
 * is ever written or removed. Any thread; one mutex.
 */
class HeightArchiveClaims : public QObject
{
    Q_OBJECT

public:
    /// The claims of this program.
    static HeightArchiveClaims *instance();

    /// Claims @p archive for the caller; false when another holds it.
    bool claim(const QString &archive);
    /// Gives @p archive up; released() follows.
    void release(const QString &archive);

Q_SIGNALS:
    /// @p archive is no longer claimed: its file may have arrived, or may be fetched anew.
    void released(const QString &archive);

private:
    HeightArchiveClaims() = default;
    static QString key(const QString &archive);

    QMutex m_mutex;
    QSet<QString> m_claimed;
};
