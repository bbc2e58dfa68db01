#pragma once

#include <QString>

/**
 * The user's secrets (the PIN of a live-tracking account, say), kept apart
 * from the settings in an INI file that only the user may read.
 *
 * The file lies beside the settings file, as "secrets.ini". It is created
 * with mode 0600 before the first secret goes in (QSettings would make a new
 * file with the umask, and keeps the mode of an existing one when it rewrites
 * it), and a file found with a looser mode is tightened first. The main
 * settings store cannot hold them: saving the settings clears it and writes
 * only the settings' own keys.
 *
 * Keys are paths such as "livetracking/1356665678/pin". Use on the GUI thread.
 */
class SecretStore
{
public:
    /// The store in the file at @p filePath; by default the one beside the settings file.
    explicit SecretStore(const QString &filePath = defaultFilePath());

    /// "secrets.ini" in the folder of the settings file.
    static QString defaultFilePath();

    /// The secret under @p key; empty when there is none.
    QString value(const QString &key) const;
    /**
     * Stores @p secret under @p key; an empty secret removes the key. False,
     * with a warning that names only the file, when the file cannot be
     * created owner-only or written.
     */
    bool setValue(const QString &key, const QString &secret);

    QString filePath() const { return m_filePath; }

private:
    /// Creates the file with mode 0600, or tightens an existing one.
    bool makeOwnerOnly() const;

    QString m_filePath;
};
