#pragma once

#include <QHash>
#include <QObject>
#include <QString>

/// The user-editable options of a provider, service or overlay source.
///
/// The options are a flat set of names and texts that the application
/// database stores under the object's storage key, hash(). Implementers derive
/// from QObject first and from this interface after it.
class DatabaseParameterInterface
{
public:
    virtual ~DatabaseParameterInterface();

    /// Whether the object has a page on which the user edits its options.
    virtual bool hasOptions() = 0;
    /// Takes the options the object knows from @p options; names that are
    /// missing leave their values unchanged, unknown names are ignored.
    virtual void setOptions(const QHash<QString, QString> &options) = 0;
    /// The current options, one entry for every name the object knows.
    virtual QHash<QString, QString> getOptions() = 0;
    /// The storage key of the object's options, normally
    /// identifierHash() of a fixed, untranslated identifier.
    virtual unsigned int hash() const = 0;
    /// The "qrc:" address of the QML options page, or an empty text.
    virtual QString getQmlOptionsPageUrl() = 0;

    /// The storage key of @p identifier: the low 32 bits of stringHash64()
    /// of its UTF-8 bytes. For example "srtm_offline" gives 1829267186.
    static unsigned int identifierHash(const QString &identifier);
    /// True exactly for the text "true" (case-sensitive).
    static bool convertToBool(const QString &text);
    /// "true" or "false".
    static QString convertToString(bool value);
};

// Lets qobject_cast find the options of a QObject that declares them (Q_INTERFACES).
Q_DECLARE_INTERFACE(DatabaseParameterInterface, "eu.ombrelin.DatabaseParameterInterface")
