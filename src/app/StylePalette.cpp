#include "StylePalette.h"

#include <GlobalAppStyle.h>

#include <QColor>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

/// @p from moved by @p amount (0 to 1) towards @p to, channel by channel.
QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](qreal a, qreal b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

/**
 * A grey of the controls as it shows on @p background: @p onLight, the
 * control style's own, on a light background, and @p onDark, as far from
 * black as the other is from white where it frames or fills, on a dark one.
 */
QColor shade(const QColor &background, QRgb onLight, QRgb onDark)
{
    return QColor(background.lightness() >= 128 ? onLight : onDark);
}

// How far disabled texts go from the background towards the style's disabled colour.
constexpr qreal disabledTextShare = 0.3;

} // namespace

StylePalette::StylePalette(GlobalAppStyle *style, QObject *window)
    : QObject(window)
    , m_style(style)
{
    // Every colour notifies on its own; a switch changes several of them.
    const QMetaMethod applyMethod = metaObject()->method(metaObject()->indexOfSlot("apply()"));
    const QMetaObject *styleMeta = style->metaObject();
    for (int index = styleMeta->propertyOffset(); index < styleMeta->propertyCount(); ++index)
        connect(style, styleMeta->property(index).notifySignal(), this, applyMethod);
    apply();
}

QPalette StylePalette::paletteOf(const GlobalAppStyle &style)
{
    const QColor background(style.backgroundColor());
    const QColor text(style.textColor());
    const QColor disabledText = mix(background, QColor(style.disabledColor()), disabledTextShare);
    QColor disabledBrightText(style.selectedTextColor());
    disabledBrightText.setAlphaF(0.3);

    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Base, disabled ? shade(background, 0xffd6d6d6, 0xff292929) : background);
        palette.setColor(group, QPalette::AlternateBase, QColor(style.flatFrameColor()));
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::PlaceholderText, mix(background, text, 0.5));
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText,
                         disabled ? disabledBrightText : QColor(style.selectedTextColor()));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::ToolTipBase, background);
        palette.setColor(group, QPalette::ToolTipText, text);
        // The greys of fills, frames, grooves and indicators. On black, the
        // frames must show and a pressed list box must keep its white text.
        palette.setColor(group, QPalette::Button, shade(background, 0xffe0e0e0, 0xff1f1f1f));
        palette.setColor(group, QPalette::Light, shade(background, 0xfff6f6f6, 0xff262626));
        palette.setColor(group, QPalette::Midlight, shade(background, 0xffe4e4e4, 0xff2f2f2f));
        palette.setColor(group, QPalette::Mid, shade(background, 0xffbdbdbd, 0xff6b6b6b));
        palette.setColor(group, QPalette::Dark, shade(background, 0xff353637, 0xffcac9c8));
        // The shadow, highlight and links of the control style show on both.
        palette.setColor(group, QPalette::Shadow, QColor(0xff28282a));
        palette.setColor(group, QPalette::Highlight, QColor(disabled ? 0xfff0f6ff : 0xff0066ff));
        palette.setColor(group, QPalette::Link, QColor(0xff45a7d7));
        palette.setColor(group, QPalette::LinkVisited, QColor(0xff45a7d7));
    }
    return palette;
}

bool StylePalette::hasStaleControl(const QQuickItem *item)
{
    // Controls, labels and text fields have a palette; other items have none.
    const QVariant palette = item->property("palette");
    if (item->isEnabled() && palette.canConvert<QPalette>()
        && palette.value<QPalette>().currentColorGroup() == QPalette::Disabled)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), &StylePalette::hasStaleControl);
}

void StylePalette::renewStaleControls()
{
    auto *window = qobject_cast<QQuickWindow *>(parent());
    if (!m_style || !window || !hasStaleControl(window->contentItem()))
        return;
    // The window hands its palette down only when it changes, and a control
    // takes the colour group along only from a control around it: the
    // window's palette, changed and then set back, reaches every control.
    QPalette changed = paletteOf(*m_style);
    changed.setColor(QPalette::Inactive, QPalette::ToolTipBase,
                     QColor(changed.color(QPalette::Inactive, QPalette::ToolTipBase).rgb() ^ 0x00ffffff));
    window->setProperty("palette", changed);
    apply();
}

void StylePalette::apply()
{
    if (m_style)
        parent()->setProperty("palette", paletteOf(*m_style));
}
