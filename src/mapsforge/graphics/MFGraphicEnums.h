#ifndef MFGRAPHICENUMS_H
#define MFGRAPHICENUMS_H

class QString;

/*
 * The small enumerations that cross the graphics interfaces. Their values are
 * fixed: they are stored and compared as integers. The scopes that are read
 * from render-theme words offer a static fromString() that compares exactly
 * and case-sensitively and answers a value outside the table for an unknown
 * word.
 */

/** The named colours of the graphic factory. */
class MFColor
{
public:
    enum Color : int { BLACK = 0, BLUE = 1, GREEN = 2, RED = 3, TRANSPARENT = 4, WHITE = 5 };
};

/** Whether a paint fills or strokes. */
class MFStyle
{
public:
    enum Style : int {
        FILL = 0,  ///< fill only
        STROKE = 1 ///< outline only
    };
};

/** Horizontal text alignment about the anchor point. */
class MFAlign
{
public:
    enum Align : int { CENTER = 0, LEFT = 1, RIGHT = 2 };
};

/** How a path's inside is decided. */
class MFFillRule
{
public:
    enum FillRule : int { EVEN_ODD = 0, NON_ZERO = 1 };
};

/** Colour filters for single colours and whole images (night mode). */
class MFFilter
{
public:
    enum Filter : int { GRAYSCALE = 0, GRAYSCALE_INVERT = 1, INVERT = 2, NONE = 3 };
};

/** Line ends of a stroke. */
class MFCap
{
public:
    enum Cap : int { BUTT = 0, ROUND = 1, SQUARE = 2, INVALID = 3 };

    /** "butt", "round" or "square"; INVALID for any other word. */
    static Cap fromString(const QString &value);
};

/** Corners of a stroke. */
class MFJoin
{
public:
    enum Join : int { BEVEL = 0, MITER = 1, ROUND = 2, INVALID = 3 };

    /** "bevel", "round" or "miter"; INVALID for any other word. */
    static Join fromString(const QString &value);
};

/** Generic font families; the platform picks the actual font. */
class MFFontFamily
{
public:
    enum FontFamily : int { DEFAULT = 0, MONOSPACE = 1, SANS_SERIF = 2, SERIF = 3, INVALID = 4 };

    /** "default", "monospace", "sans_serif" or "serif"; INVALID for any other word. */
    static FontFamily fromString(const QString &value);
};

/** Weight and slant of a font. */
class MFFontStyle
{
public:
    enum FontStyle : int { BOLD = 0, BOLD_ITALIC = 1, ITALIC = 2, NORMAL = 3, INVALID = 4 };

    /** "bold", "bold_italic", "italic" or "normal"; INVALID for any other word. */
    static FontStyle fromString(const QString &value);
};

/**
 * When a label is shown: NEVER labels are not created, ALWAYS labels never
 * clash by area, IFSPACE (and INVALID) labels are dropped when they clash.
 */
class MFDisplay
{
public:
    enum Display : int { NEVER = 0, ALWAYS = 1, IFSPACE = 2, INVALID = 3 };

    /** "never", "always" or "ifspace"; INVALID for any other word. */
    static Display fromString(const QString &value);
};

/** Where a caption sits relative to its point. There is no value 0. */
class MFPosition
{
public:
    enum Position : int {
        CENTER = 1,
        BELOW = 2,
        BELOW_LEFT = 3,
        BELOW_RIGHT = 4,
        ABOVE = 5,
        ABOVE_LEFT = 6,
        ABOVE_RIGHT = 7,
        LEFT = 8,
        RIGHT = 9,
        AUTO = 10
    };

    /**
     * The position named by a theme word. The word "auto" gives BELOW; a
     * missing or unknown word gives AUTO, which the caption resolves itself.
     */
    static Position fromString(const QString &value);
};

#endif // MFGRAPHICENUMS_H
