#include "VariantStream.h"

#include <cstring>

namespace VariantStream {

void writeUserTypeHeader(QDataStream &out, const char *typeName)
{
    // Qt's encoding of a user type: QMetaType::User, the null flag, then the
    // name as a byte string counted with its terminating zero.
    out << quint32(QMetaType::User) << qint8(0) << typeName;
}

bool readHeader(QDataStream &in, Header &header)
{
    qint8 isNull = 0;
    in >> header.typeId >> isNull;
    if (in.status() != QDataStream::Ok)
        return false;
    header.userTypeName.clear();
    if (header.typeId != QMetaType::User)
        return true;

    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok)
        return false;
    if (length < 2 || length > MaxTypeNameLength) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    QByteArray name(int(length), Qt::Uninitialized);
    if (in.readRawData(name.data(), int(length)) != int(length)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    if (name.at(name.size() - 1) != '\0' || std::memchr(name.constData(), '\0', length - 1)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    name.chop(1);
    header.userTypeName = name;
    return true;
}

} // namespace VariantStream
