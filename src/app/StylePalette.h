#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>

class GlobalAppStyle;
class QQuickItem;

/**
 * Keeps the palette of one application window in step with the colour style.
 * The window's controls take their colours from its palette, so a window
 * whose palette comes from here shows every control in the style's colours
 * and follows a switch of the style at once. The window owns the object.
 *
 * A control takes its palette from the nearest control around it when it is
 * made. Qt 5.15 hands it the colour group that the one around it shows, so a
 * control made while a disabled control is around it (a list row made while
 * its page waits for a long operation) keeps the disabled colours once it is
 * enabled, though it works. renewStaleControls() gives such controls the
 * palette anew.
 */
class StylePalette : public QObject
{
    Q_OBJECT

public:
    /// Gives @p window (an ApplicationWindow) the palette of @p style now and after each change of the style.
    StylePalette(GlobalAppStyle *style, QObject *window);

    /// The palette of the colours that @p style shows: every role of every colour group.
    static QPalette paletteOf(const GlobalAppStyle &style);

    /// Whether a control under @p item, itself enabled, shows the colours of a disabled one.
    static bool hasStaleControl(const QQuickItem *item);

    /// Gives the window's controls the palette anew when an enabled one shows disabled colours.
    void renewStaleControls();

private Q_SLOTS:
    void apply();

private:
    QPointer<GlobalAppStyle> m_style;
};
