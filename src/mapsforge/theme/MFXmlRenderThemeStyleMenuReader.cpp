/*
 * Builds the style menu step by step from start tags. A stylemenu tag makes the menu, a layer tag
 * makes the current layer in it, and cat, name and overlay tags add to that layer. The order of
 * tags therefore matters, and the state between calls is the menu and its current layer.
 */
#include "MFXmlRenderThemeStyleMenuReader.h"

#include "MFXmlUtils.h"

#include <QDebug>
#include <QXmlStreamAttributes>

namespace {

QString attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return MFXmlUtils::getAttribute(attributes, QLatin1String(name));
}

} // namespace

bool MFXmlRenderThemeStyleMenuReader::startElement(const QString &elementName,
                                                   const QXmlStreamAttributes &attributes)
{
    if (elementName == QLatin1String("stylemenu")) {
        styleMenu.reset(new MFXmlRenderThemeStyleMenu(attribute(attributes, "id"),
                                                      attribute(attributes, "defaultlang"),
                                                      attribute(attributes, "defaultvalue")));
        // Otherwise a cat or name ahead of the new menu's first layer would be added to a layer of
        // the previous menu.
        currentLayer.reset();
    } else if (elementName == QLatin1String("layer")) {
        startLayer(attributes);
    } else if (elementName == QLatin1String("cat")) {
        if (hasCurrentLayer(elementName))
            currentLayer->addCategory(attribute(attributes, "id"));
    } else if (elementName == QLatin1String("name")) {
        if (hasCurrentLayer(elementName))
            currentLayer->addTranslation(attribute(attributes, "lang"), attribute(attributes, "value"));
    } else if (elementName == QLatin1String("overlay")) {
        if (hasCurrentLayer(elementName)) {
            // The menu exists here, since a current layer is made only through it. An id with no
            // layer so far adds nothing and gives no warning.
            const auto overlay = styleMenu->getLayer(attribute(attributes, "id"));
            if (overlay)
                currentLayer->addOverlay(overlay);
        }
    } else {
        return false;
    }
    return true;
}

void MFXmlRenderThemeStyleMenuReader::startLayer(const QXmlStreamAttributes &attributes)
{
    if (!styleMenu) {
        qWarning().noquote() << QStringLiteral("style layer outside a stylemenu element: ") + attribute(attributes, "id");
        return;
    }
    // An absent attribute counts as false.
    const bool enabled = MFXmlUtils::parseBoolean(attribute(attributes, "enabled"));
    const bool visible = MFXmlUtils::parseBoolean(attribute(attributes, "visible"));
    // Look the parent up before the new layer can replace it under the same id.
    const QString parentId = attribute(attributes, "parent");
    // Holding the parent here keeps it usable even if the new layer takes its place in the menu.
    QSharedPointer<MFXmlRenderThemeStyleLayer> parent;
    if (!parentId.isNull())
        parent = styleMenu->getLayer(parentId);
    currentLayer = styleMenu->createLayer(attribute(attributes, "id"), visible, enabled);
    if (!parent)
        return;
    // The categories are copied as they stand now; what the parent gains later does not reach this
    // layer.
    for (const QString &category : parent->getCategories())
        currentLayer->addCategory(category);
    // The overlay layers themselves are shared with the parent, not duplicated.
    for (const auto &overlay : parent->getOverlays())
        currentLayer->addOverlay(overlay);
}

bool MFXmlRenderThemeStyleMenuReader::hasCurrentLayer(const QString &elementName) const
{
    if (currentLayer)
        return true;
    qWarning().noquote() << QStringLiteral("style element outside a layer element: ") + elementName;
    return false;
}
