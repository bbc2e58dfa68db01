#ifndef MFXMLRENDERTHEMESTYLEMENUREADER_H
#define MFXMLRENDERTHEMESTYLEMENUREADER_H

#include "MFXmlRenderThemeStyleMenu.h"

class QXmlStreamAttributes;

/**
 * Builds a theme's style menu from the start tags of its stylemenu, layer,
 * cat, name and overlay elements, during one parse.
 *
 * A layer with a "parent" attribute naming a layer made earlier starts with
 * that layer's categories and then its overlays; its own cat and overlay
 * elements follow. An overlay names a layer made earlier. Elements out of
 * place (a layer outside a stylemenu, a cat, name or overlay outside a layer)
 * are reported and ignored.
 */
class MFXmlRenderThemeStyleMenuReader
{
public:
    /**
     * Applies the start tag of the element @p elementName with its
     * @p attributes.
     *
     * @return false, and nothing done, when the element is not a style-menu element
     */
    bool startElement(const QString &elementName, const QXmlStreamAttributes &attributes);

    /** The menu of the last stylemenu element, or null before the first. */
    QSharedPointer<MFXmlRenderThemeStyleMenu> getStyleMenu() const { return styleMenu; }

private:
    void startLayer(const QXmlStreamAttributes &attributes);
    bool hasCurrentLayer(const QString &elementName) const;

    QSharedPointer<MFXmlRenderThemeStyleMenu> styleMenu;
    QSharedPointer<MFXmlRenderThemeStyleLayer> currentLayer;
};

#endif // MFXMLRENDERTHEMESTYLEMENUREADER_H
