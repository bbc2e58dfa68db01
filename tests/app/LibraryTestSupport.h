#pragma once

#include "BusyMachine.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

using TestFiles::writeFile;

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Everything below @p folder, hidden entries and links included, relative and sorted; folders end in "/".
inline QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        it.next();
        const bool isFolder = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        entries << root.relativeFilePath(it.filePath()) + (isFolder ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

/**
 * As listing(), without the notes beside the files the program placed
 * (PendingFiles), which mark them as the program's: the files as the user
 * sees them.
 */
inline QStringList filesListing(const QString &folder)
{
    QStringList entries = listing(folder);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString &entry) {
                                     return QFileInfo(entry).fileName().startsWith(QLatin1String(".ombrelin-pending-"));
                                 }),
                  entries.end());
    return entries;
}

/// Empties @p folder, creating it when missing.
inline bool emptyFolder(const QString &folder)
{
    return QDir(folder).removeRecursively() && QDir().mkpath(folder);
}

/**
 * Writes the zip archive @p archive of everything below @p folder, names
 * relative to it, with Python's zipfile module run by @p python.
 */
inline bool zipFolder(const QString &python, const QString &folder, const QString &archive)
{
    QProcess zip;
    zip.start(python, {QStringLiteral("-c"),
                       QStringLiteral("import os, sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                      "    for top, _, files in os.walk(sys.argv[1]):\n"
                                      "        for name in sorted(files):\n"
                                      "            path = os.path.join(top, name)\n"
                                      "            z.write(path, os.path.relpath(path, sys.argv[1]))\n"),
                       folder, archive});
    return zip.waitForFinished(BusyMachine::TimeoutMs) && zip.exitStatus() == QProcess::NormalExit
        && zip.exitCode() == 0;
}
