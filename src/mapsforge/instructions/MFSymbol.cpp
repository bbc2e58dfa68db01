/*
 * Draws an icon at a point or for an area, and lends the same icon to captions. All users go
 * through getBitmap, so they share one load and one remembered failure. Reading attributes loads
 * nothing, and destroy gives the loaded icon's reference back.
 */
#include "MFSymbol.h"

#include "MFRenderCallback.h"

MFSymbol::MFSymbol(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                   const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                   const QXmlStreamReader *reader, const QString &relativePathPrefix)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , relativePathPrefix(relativePathPrefix)
{
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
}

bool MFSymbol::extractAttribute(const QStringRef &name, const QString &value)
{
    if (name == SRC)
        src = value;
    else if (name == DISPLAY)
        display = MFDisplay::fromString(value);
    else if (name == ID)
        id = value;
    else if (name == PRIORITY)
        priority = value.toInt(nullptr, 10);
    else
        return extractCategory(name, value) || extractBitmapSize(name, value);
    return true;
}

QSharedPointer<MFBitmap> MFSymbol::getBitmap()
{
    // Does not look at the display mode, so a caption can measure the icon of a symbol that is
    // itself never drawn.
    return bitmap.get([this] { return createBitmap(relativePathPrefix, src); });
}

void MFSymbol::destroy()
{
    // Captions that took the icon hold the same bitmap object, so this should wait until drawing
    // with them has ended.
    bitmap.release();
}

void MFSymbol::renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                          const QSharedPointer<MFPointOfInterest> &poi)
{
    if (display == MFDisplay::NEVER)
        return;
    if (const QSharedPointer<MFBitmap> icon = getBitmap())
        renderCallback->renderPointOfInterestSymbol(renderContext, display, priority, icon, poi);
}

void MFSymbol::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                         const QSharedPointer<MFPolylineContainer> &way)
{
    if (display == MFDisplay::NEVER)
        return;
    // A failed load skips the symbol without an error here, and later ways skip it just as
    // quickly.
    if (const QSharedPointer<MFBitmap> icon = getBitmap())
        renderCallback->renderAreaSymbol(renderContext, display, priority, icon, way);
}
