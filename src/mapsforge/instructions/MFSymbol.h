#ifndef MFSYMBOL_H
#define MFSYMBOL_H

#include "MFLazyBitmap.h"
#include "MFXmlRenderInstruction.h"

/**
 * Element "symbol": an icon at a point of interest or at a way's label
 * point. A symbol with an "id" can be named by a caption's "symbol-id", which
 * then places its text beside this icon. The icon never changes size with
 * the zoom level.
 */
class MFSymbol : public MFXmlRenderInstruction
{
public:
    /**
     * Reads the element that @p reader stands on.
     *
     * @param relativePathPrefix the theme folder, against which "src" is resolved
     */
    MFSymbol(const QSharedPointer<MFGraphicFactory> &graphicFactory,
             const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
             const QXmlStreamReader *reader, const QString &relativePathPrefix);

    /** The icon, loaded on the first call; null when it cannot be loaded (then never tried again). */
    QSharedPointer<MFBitmap> getBitmap();
    /** The value of "id"; null when the element had none. */
    QString getId() const { return id; }

    /** Gives the icon's reference back. */
    void destroy() override;
    void renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                    const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way) override;
    void scaleStrokeWidth(float, int) override {}
    void scaleTextSize(float, int) override {}

private:
    bool extractAttribute(const QStringRef &name, const QString &value);

    MFLazyBitmap bitmap;
    MFDisplay::Display display = MFDisplay::IFSPACE;
    QString id;
    int priority = 0;
    QString relativePathPrefix;
    QString src;
};

#endif // MFSYMBOL_H
