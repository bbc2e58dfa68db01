#include "MFBuiltInRenderTheme.h"

#include <QtGlobal>

QString MFBuiltInRenderTheme::fileName()
{
    return QStringLiteral(":/osmarender/osmarender.xml");
}

void MFBuiltInRenderTheme::initResources()
{
    // The resources live in a static library, whose registration code the
    // linker keeps only when something refers to it.
    static const bool registered = [] {
        Q_INIT_RESOURCE(osmarender);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

void registerBuiltInRenderTheme()
{
    MFBuiltInRenderTheme::initResources();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerBuiltInRenderTheme)
