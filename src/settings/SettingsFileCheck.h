#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * The check of the settings files the program writes (QSettings' ini form),
 * made before QSettings reads them.
 *
 * QSettings decodes a value written as "@Variant(...)" (the lists of loaded
 * tracks and overlays, the trip computer's values, a date) through Qt's own
 * stream reader as soon as it opens the file, and that reader reserves room
 * for as many entries of a list as the value says before it reads the first:
 * a count of 0x7fffffff in a value of a few bytes ends the program with
 * std::bad_alloc at every start, before any window shows. So each such value
 * is walked first, every count held against the bytes the value has
 * (CheckedStream); a value that does not hold, or whose kind the program
 * never writes and Qt would read by a count, is removed from the file and
 * named in the log, and the rest of the file stays as it is. The file is
 * written again whole (QSaveFile) only when something is removed.
 */
namespace SettingsFileCheck {

/**
 * Whether the text @p value of a key in an ini file (as it stands after the
 * "=") is one QSettings reads without a count that its bytes cannot hold.
 */
bool isReadable(const QByteArray &value);

/**
 * Removes from the ini file at @p path every key whose value is not
 * readable (isReadable()); the keys removed, as "[section] key". Nothing
 * for a file that is not there, not a regular file, or longer than a
 * settings file grows.
 */
QStringList dropUnreadableValues(const QString &path);

/// The settings files of the user that QSettings() reads for the program's organization and application names.
QStringList userFiles();

} // namespace SettingsFileCheck
