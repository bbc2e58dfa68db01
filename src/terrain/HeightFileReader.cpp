#include "HeightFileReader.h"

#include "SRTMAltitudeProvider.h"

#include <QDebug>
#include <QDir>
#include <QFile>

QByteArray HeightFileReader::read(const QString &folder, const QString &name)
{
    QFile file(folder + QDir::separator() + name + QStringLiteral(".hgt"));
    if (file.exists() && !SRTMAltitudeProvider::isFileSizeValid(file.size()) && !file.remove())
        qWarning().noquote() << "Error removing corrupt file" << name;
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Error opening" << name;
        return QByteArray();
    }
    return file.readAll();
}
