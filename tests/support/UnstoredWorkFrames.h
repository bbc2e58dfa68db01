#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QtEndian>

/**
 * A file of unstored work (UnstoredWork) taken apart into its first line and
 * the bodies of its records, to be changed and framed again as the program
 * frames a record: its length in four bytes big-endian, the first eight
 * bytes of its MD5, then the body.
 */
struct UnstoredWorkFrames
{
    QByteArray mark;
    QList<QByteArray> bodies;

    static UnstoredWorkFrames of(const QByteArray &bytes)
    {
        UnstoredWorkFrames file;
        const int first = bytes.indexOf('\n') + 1;
        file.mark = bytes.left(first);
        for (int at = first; at + 12 <= bytes.size();) {
            const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
            file.bodies << bytes.mid(at + 12, int(length));
            at += 12 + int(length);
        }
        return file;
    }

    /// The offset of the body of record @p index in bytes().
    int bodyOffset(int index) const
    {
        int at = mark.size();
        for (int i = 0; i < index; ++i)
            at += 12 + bodies.at(i).size();
        return at + 12;
    }

    /// The file, each record framed with its length and check.
    QByteArray bytes() const
    {
        QByteArray bytes = mark;
        for (const QByteArray &body : bodies) {
            QByteArray length(4, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(body.size()), length.data());
            bytes += length + QCryptographicHash::hash(body, QCryptographicHash::Md5).left(8) + body;
        }
        return bytes;
    }
};
