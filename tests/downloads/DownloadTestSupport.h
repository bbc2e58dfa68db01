#pragma once

#include "LoopbackHttpServer.h"
#include "TestFiles.h"

#include <PendingFiles.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QString>

#include <algorithm>
#include <memory>

/// Helpers shared by the tests of the downloader and the download queue.
namespace DownloadTestSupport {

/**
 * The files in @p folder, hidden ones included, by name, but the marks of
 * those the program placed (PendingFiles), which go with them.
 */
inline QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(), &PendingFiles::isNoteName), names.end());
    return names;
}


/// @p size deterministic bytes that differ from any shifted copy of themselves.
inline QByteArray fileContent(int size, quint32 seed = 2463534242u)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

/// The bytes of the file at @p path; a null array when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestFiles::writeFile;

inline QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

/**
 * Serves @p content without byte ranges; the HEAD states its length, while
 * the GET's body comes without one and ends after 1000 bytes on a closed
 * connection, so that only the HEAD tells that it is short.
 */
inline LoopbackHttpServer::Handler cutWithLengthFromTheHeadOnly(const QByteArray &content)
{
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    file.acceptRanges.clear();
    file.answerRanges = false;
    const LoopbackHttpServer::Handler served = LoopbackHttpServer::fileHandler(file);
    return [served](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Response response = served(request);
        if (request.method == "GET") {
            response.sendContentLength = false;
            response.cutAfter = 1000;
        }
        return response;
    };
}

/**
 * A file on the loopback server that a test replaces between downloads, as the
 * file behind an address changes on a download server. The first GET can be
 * cut off after some body bytes, and the body bytes served are counted (of a
 * cut answer only those sent), so that a test sees what was downloaded twice.
 * A replacement can leave the HEAD stale: it goes on describing the file as
 * it was, as a cache in front of the server does, or as a file replaced
 * between a client's HEAD and its GET looks to the client.
 */
class ChangingFile
{
public:
    explicit ChangingFile(const LoopbackHttpServer::FileRoute &file, qint64 cutFirstGetAfter = -1)
        : m_state(std::make_shared<State>())
    {
        m_state->file = file;
        m_state->head = file;
        m_state->cut = cutFirstGetAfter;
    }

    /// The handler to route the file's address to; it shares the file with this object.
    LoopbackHttpServer::Handler handler() const
    {
        const std::shared_ptr<State> state = m_state;
        return [state](const LoopbackHttpServer::Request &request) {
            QMutexLocker locker(&state->mutex);
            if (request.method != "GET")
                return LoopbackHttpServer::fileHandler(state->head)(request);
            LoopbackHttpServer::Response response = LoopbackHttpServer::fileHandler(state->file)(request);
            if (state->cut >= 0) {
                response.cutAfter = state->cut;
                state->cut = -1;
            }
            state->served += response.cutAfter >= 0 ? qMin<qint64>(response.cutAfter, response.body.size())
                                                    : response.body.size();
            return response;
        };
    }

    enum class Head { Fresh, Stale };

    /// From now on the address serves @p file; a stale HEAD still describes the file served before.
    void replace(const LoopbackHttpServer::FileRoute &file, Head head = Head::Fresh)
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->file = file;
        if (head == Head::Fresh)
            m_state->head = file;
    }

    /// The body bytes of every GET answered so far.
    qint64 bytesServed() const
    {
        QMutexLocker locker(&m_state->mutex);
        return m_state->served;
    }

private:
    struct State
    {
        QMutex mutex;
        LoopbackHttpServer::FileRoute file;
        /// What HEAD requests are answered from.
        LoopbackHttpServer::FileRoute head;
        qint64 cut = -1;
        qint64 served = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace DownloadTestSupport
