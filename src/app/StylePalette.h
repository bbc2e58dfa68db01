#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>

class GlobalAppStyle;

/**
 * Keeps the palette of one application window in step with the colour style.
 * The window's controls take their colours from its palette, so a window
 * whose palette comes from here shows every control in the style's colours
 * and follows a switch of the style at once. The window owns the object.
 */
class StylePalette : public QObject
{
    Q_OBJECT

public:
    /// Gives @p window (an ApplicationWindow) the palette of @p style now and after each change of the style.
    StylePalette(GlobalAppStyle *style, QObject *window);

    /// The palette of the colours that @p style shows: every role of every colour group.
    static QPalette paletteOf(const GlobalAppStyle &style);

private Q_SLOTS:
    void apply();

private:
    QPointer<GlobalAppStyle> m_style;
};
