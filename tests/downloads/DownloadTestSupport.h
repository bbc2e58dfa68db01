#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

/// Helpers shared by the tests of the downloader and the download queue.
namespace DownloadTestSupport {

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

/// Writes @p bytes as the whole file at @p path.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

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

} // namespace DownloadTestSupport
