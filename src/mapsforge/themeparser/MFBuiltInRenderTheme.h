#ifndef MFBUILTINRENDERTHEME_H
#define MFBUILTINRENDERTHEME_H

#include <QString>

/**
 * The render theme compiled into the engine: ":/osmarender/osmarender.xml"
 * with its symbols under ":/osmarender/symbols/".
 *
 * Its resources are registered at program start, once anything of the
 * theme parser is linked in; initResources() makes that explicit for callers
 * that reach the resources earlier.
 */
class MFBuiltInRenderTheme
{
public:
    MFBuiltInRenderTheme() = default;

    /** The resource path of the built-in theme document. */
    static QString fileName();
    /** Registers the built-in theme's resources; any further call does nothing. */
    static void initResources();
};

#endif // MFBUILTINRENDERTHEME_H
