#include "MFRegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool MFRegularFile::check(const QString &path, QString *error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("no file name"));
    // Resources are compiled into the program: never FIFOs, and not reachable by a path of the file system.
    if (path.startsWith(QLatin1Char(':')))
        return QFileInfo(path).isFile() || fail(error, QStringLiteral("not a file"));
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return fail(error, systemError());
    if (!S_ISREG(status.st_mode))
        return fail(error, QStringLiteral("not a regular file"));
    return true;
}

bool MFRegularFile::open(QFile &file, QString *error)
{
    if (file.isOpen())
        return fail(error, QStringLiteral("already open"));
    const QString name = file.fileName();
    if (!check(name, error))
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    if (name.startsWith(QLatin1Char(':')))
        return true;
    // Checked again on what was opened, in case another file took its place meanwhile.
    struct stat status;
    if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
        file.close();
        return fail(error, QStringLiteral("not a regular file"));
    }
    return true;
}
