/*
 * Maps words to enumeration values by plain comparisons, one after another, without trimming or
 * changing case. A null or empty string matches no word and gets the fallback value at the end of
 * each method. No error is logged, so a caller that cares about unknown words must test for that
 * value.
 */
#include "MFGraphicEnums.h"

#include <QString>

MFCap::Cap MFCap::fromString(const QString &value)
{
    if (value == QLatin1String("butt"))
        return BUTT;
    if (value == QLatin1String("round"))
        return ROUND;
    if (value == QLatin1String("square"))
        return SQUARE;
    return INVALID;
}

MFJoin::Join MFJoin::fromString(const QString &value)
{
    if (value == QLatin1String("bevel"))
        return BEVEL;
    if (value == QLatin1String("round"))
        return ROUND;
    if (value == QLatin1String("miter"))
        return MITER;
    return INVALID;
}

MFFontFamily::FontFamily MFFontFamily::fromString(const QString &value)
{
    // DEFAULT needs the word itself; an empty string gives INVALID instead.
    if (value == QLatin1String("default"))
        return DEFAULT;
    if (value == QLatin1String("monospace"))
        return MONOSPACE;
    if (value == QLatin1String("sans_serif"))
        return SANS_SERIF;
    if (value == QLatin1String("serif"))
        return SERIF;
    return INVALID;
}

MFFontStyle::FontStyle MFFontStyle::fromString(const QString &value)
{
    // Whole strings are compared, so "bold" does not catch "bold_italic" and the order of the
    // tests does not matter.
    if (value == QLatin1String("bold"))
        return BOLD;
    if (value == QLatin1String("bold_italic"))
        return BOLD_ITALIC;
    if (value == QLatin1String("italic"))
        return ITALIC;
    if (value == QLatin1String("normal"))
        return NORMAL;
    return INVALID;
}

MFDisplay::Display MFDisplay::fromString(const QString &value)
{
    if (value == QLatin1String("never"))
        return NEVER;
    if (value == QLatin1String("always"))
        return ALWAYS;
    if (value == QLatin1String("ifspace"))
        return IFSPACE;
    // An unknown word must not turn into NEVER, whose value is 0, since that would suppress the
    // label.
    return INVALID;
}

MFPosition::Position MFPosition::fromString(const QString &value)
{
    // A theme's explicit "auto" means "below"; only a missing or unknown word
    // leaves the choice to the caption.
    if (value == QLatin1String("auto"))
        return BELOW;
    if (value == QLatin1String("center"))
        return CENTER;
    if (value == QLatin1String("below"))
        return BELOW;
    if (value == QLatin1String("below_left"))
        return BELOW_LEFT;
    if (value == QLatin1String("below_right"))
        return BELOW_RIGHT;
    if (value == QLatin1String("above"))
        return ABOVE;
    if (value == QLatin1String("above_left"))
        return ABOVE_LEFT;
    if (value == QLatin1String("left"))
        return LEFT;
    if (value == QLatin1String("above_right"))
        return ABOVE_RIGHT;
    if (value == QLatin1String("right"))
        return RIGHT;
    // This enumeration has no INVALID value, so AUTO takes its place. Because case counts, "Auto"
    // ends here while "auto" gives BELOW.
    return AUTO;
}
