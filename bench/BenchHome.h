#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

/**
 * Gives the benchmark process a home and data folders of its own under
 * @p path, so that the settings store and the data folders it creates stay
 * out of the user's home; without a platform chosen, Qt draws offscreen.
 * Call before the application object exists.
 */
inline void useOwnHome(const QString &path)
{
    const QByteArray home = QFile::encodeName(path);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", home + "/Documents");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/**
 * useOwnHome(), with the program's own organization and application names,
 * under which its settings and data folders go, as the program itself does.
 */
inline void useOwnProgramHome(const QString &path)
{
    useOwnHome(path);
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
}
