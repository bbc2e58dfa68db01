#pragma once

#include "BusyMachine.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

/**
 * Gives the test program an empty home, config, data and cache folder of its
 * own and the application's settings scope. Call before the first use of
 * QSettings or GlobalSettings: QSettings fixes its folders on first use.
 */
inline bool isolateUserFolders(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    const QByteArray root = QFile::encodeName(home.path());
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    return true;
}

/// The permission bits of the file at @p path in octal, as `stat -c %a` prints them; "missing" without file.
inline QString fileMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}

/**
 * Reads the [General] section of an INI file with Python's configparser, an
 * independent reader of what QSettings wrote. Returns the keys with their raw
 * values; sets @p ok to false when Python is not available or fails.
 */
inline QJsonObject readIniWithPython(const QString &fileName, bool *ok)
{
    // Launchers such as pyenv's shims are slow to start: ask once for the interpreter itself.
    static const QString python = [] {
        const QString launcher = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (launcher.isEmpty())
            return QString();
        QProcess process;
        process.start(launcher, {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
        process.waitForFinished(BusyMachine::TimeoutMs);
        const QString executable = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return executable.isEmpty() ? launcher : executable;
    }();
    *ok = false;
    if (python.isEmpty())
        return {};
    static const char script[] = R"(
import configparser, json, sys
parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    parser.read_file(f)
json.dump(dict(parser['General']) if parser.has_section('General') else {}, sys.stdout)
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), fileName});
    if (!process.waitForFinished(BusyMachine::TimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput());
    *ok = document.isObject();
    return document.object();
}

/**
 * The [General] section of the settings store that the program keeps under
 * @p home (see isolateUserFolders()), as Python's configparser reads it;
 * empty, with a warning, when it cannot be read.
 */
inline QJsonObject storedSettingsIn(const QTemporaryDir &home)
{
    bool ok = false;
    const QJsonObject stored =
        readIniWithPython(home.filePath(QStringLiteral(".config/eu.ombrelin.mac/Ombrelin.conf")), &ok);
    if (!ok)
        qWarning("the settings file cannot be read");
    return stored;
}
