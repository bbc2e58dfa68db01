#pragma once

#include "GlobalSettings.h"

#include <QSettings>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <limits>

/**
 * How each setting travels between its member and the settings store; the
 * codec column of GlobalSettingsProperties.h names one per property.
 *
 * Every codec offers load(store, key, member, defaultValue), which assigns the
 * member from the store (or from the default when the key is absent) and
 * repairs values that the rest of the program cannot use, and
 * save(store, key, member). `stored` tells whether the key is written.
 */
namespace GlobalSettingsCodecs {

/// Stored as the property type; any value is taken as converted.
struct Plain
{
    static constexpr bool stored = true;
    template<typename T>
    void load(const QSettings &store, const QString &key, T &member, const T &defaultValue) const
    {
        member = store.value(key, QVariant::fromValue(defaultValue)).template value<T>();
    }
    template<typename T>
    void save(QSettings &store, const QString &key, const T &member) const
    {
        store.setValue(key, QVariant::fromValue(member));
    }
};

/// Stored as an int and held in a narrower integer or an enumeration type.
struct AsInt
{
    static constexpr bool stored = true;
    template<typename T>
    void load(const QSettings &store, const QString &key, T &member, const T &defaultValue) const
    {
        member = static_cast<T>(store.value(key, static_cast<int>(defaultValue)).toInt());
    }
    template<typename T>
    void save(QSettings &store, const QString &key, const T &member) const
    {
        store.setValue(key, static_cast<int>(member));
    }
};

/// A flag held as the int 0 or 1: read as a bool, written as an int.
struct BoolAsInt
{
    static constexpr bool stored = true;
    void load(const QSettings &store, const QString &key, int &member, int defaultValue) const
    {
        member = store.value(key, defaultValue != 0).toBool() ? 1 : 0;
    }
    void save(QSettings &store, const QString &key, int member) const { store.setValue(key, member); }
};

/// A scale factor: a value below 0.01, or one that is not finite, gives the default.
struct Factor
{
    static constexpr bool stored = true;
    void load(const QSettings &store, const QString &key, double &member, double defaultValue) const
    {
        const double value = store.value(key, defaultValue).toDouble();
        member = std::isfinite(value) && value >= 0.01 ? value : defaultValue;
    }
    void save(QSettings &store, const QString &key, double member) const { store.setValue(key, member); }
};

/// A pixel size: read as a number and truncated toward zero; a size that is
/// not positive, not finite or beyond int gives the default.
struct PositiveSize
{
    static constexpr bool stored = true;
    void load(const QSettings &store, const QString &key, int &member, int defaultValue) const
    {
        const double value = std::trunc(store.value(key, defaultValue).toDouble());
        member = value >= 1 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : defaultValue;
    }
    void save(QSettings &store, const QString &key, int member) const { store.setValue(key, member); }
};

/// A data folder: an empty value becomes a folder of the application folder,
/// and the folder is created when missing.
struct Folder
{
    explicit Folder(const QString &subfolder = QString()) : subfolder(subfolder) {}
    static constexpr bool stored = true;
    void load(const QSettings &store, const QString &key, QString &member, const QString &defaultValue) const
    {
        member = store.value(key, defaultValue).toString();
        GlobalSettings::validateDocumentPath(member, subfolder);
    }
    void save(QSettings &store, const QString &key, const QString &member) const { store.setValue(key, member); }

    QString subfolder;
};

/// The language code: loaded through selectLanguage before any other key.
struct Language
{
    static constexpr bool stored = true;
    void load(const QSettings &, const QString &, QString &, const QString &) const {}
    void save(QSettings &store, const QString &key, const QString &member) const { store.setValue(key, member); }
};

/// Not stored: every load assigns the default.
struct Fixed
{
    static constexpr bool stored = false;
    template<typename T>
    void load(const QSettings &, const QString &, T &member, const T &defaultValue) const
    {
        member = defaultValue;
    }
    template<typename T>
    void save(QSettings &, const QString &, const T &) const
    {
    }
};

/// Not stored and not loaded: the settings object sets the value itself.
struct Derived
{
    static constexpr bool stored = false;
    template<typename T>
    void load(const QSettings &, const QString &, T &, const T &) const
    {
    }
    template<typename T>
    void save(QSettings &, const QString &, const T &) const
    {
    }
};

} // namespace GlobalSettingsCodecs
