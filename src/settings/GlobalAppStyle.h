#pragma once

#include "GlobalAppStyleColors.h"

#include <QObject>
#include <QString>

// Declares one read-only colour property of GlobalAppStyle: the Q_PROPERTY
// line, the getter, the change signal, the private compare-and-emit setter
// and the member.
#define OMBRELIN_APP_STYLE_DECLARE(name, light, dark)                                              \
    Q_PROPERTY(QString name READ name NOTIFY name##Changed)                                        \
public:                                                                                            \
    QString name() const { return m_##name; }                                                      \
Q_SIGNALS:                                                                                         \
    void name##Changed(QString name);                                                              \
                                                                                                   \
private:                                                                                           \
    bool update_##name(const QString &name)                                                        \
    {                                                                                              \
        if (m_##name == name)                                                                      \
            return false;                                                                          \
        m_##name = name;                                                                           \
        Q_EMIT name##Changed(m_##name);                                                            \
        return true;                                                                               \
    }                                                                                              \
    QString m_##name;

/**
 * The colour scheme of the QML interface: thirty read-only colour texts from
 * the light or the dark set. The settings object owns the one instance and
 * drives it through changeAppStyle whenever its `appStyle` changes; only the
 * colours that differ between the sets notify a switch.
 */
class GlobalAppStyle : public QObject
{
    Q_OBJECT
    OMBRELIN_APP_STYLE_COLORS(OMBRELIN_APP_STYLE_DECLARE)

public:
    /// The colour sets; every value other than DarkStyle selects the light set.
    enum AppStyle : int {
        LightStyle = 0,
        DarkStyle = 1,
    };

    /// Builds the style showing the set of @p style.
    explicit GlobalAppStyle(AppStyle style, QObject *parent = nullptr);

    /// Shows the set of @p style.
    void changeStyle(AppStyle style);
    /// Shows the dark set.
    void setDarkStyle();
    /// Shows the light set.
    void setLightStyle();

public Q_SLOTS:
    /// Shows the dark set when @p style is 1 and the light set otherwise.
    void changeAppStyle(int style);
};
