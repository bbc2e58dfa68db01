/*
 * Switches between the two colour sets by expanding the one colour table with a macro that picks
 * the light or the dark column.
 */
#include "GlobalAppStyle.h"

GlobalAppStyle::GlobalAppStyle(AppStyle style, QObject *parent)
    : QObject(parent)
{
    changeStyle(style);
}

void GlobalAppStyle::changeStyle(AppStyle style)
{
    if (style == DarkStyle)
        setDarkStyle();
    else
        setLightStyle();
}

void GlobalAppStyle::changeAppStyle(int style)
{
    // The enum has int as its fixed type, so the cast is defined for any number.
    changeStyle(static_cast<AppStyle>(style));
}

void GlobalAppStyle::setDarkStyle()
{
#define OMBRELIN_APP_STYLE_APPLY_DARK(name, light, dark) update_##name(QStringLiteral(dark));
    OMBRELIN_APP_STYLE_COLORS(OMBRELIN_APP_STYLE_APPLY_DARK)
#undef OMBRELIN_APP_STYLE_APPLY_DARK
}

void GlobalAppStyle::setLightStyle()
{
#define OMBRELIN_APP_STYLE_APPLY_LIGHT(name, light, dark) update_##name(QStringLiteral(light));
    OMBRELIN_APP_STYLE_COLORS(OMBRELIN_APP_STYLE_APPLY_LIGHT)
#undef OMBRELIN_APP_STYLE_APPLY_LIGHT
}
