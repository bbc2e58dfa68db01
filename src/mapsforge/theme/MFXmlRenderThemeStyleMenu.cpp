/*
 * Stores layers in document order, with a table from id to position for lookup. A second list
 * holds each layer made, so that the destructor can also reach the replaced ones.
 */
#include "MFXmlRenderThemeStyleMenu.h"

MFXmlRenderThemeStyleMenu::MFXmlRenderThemeStyleMenu(const QString &id, const QString &defaultLanguage,
                                                     const QString &defaultValue)
    : defaultLanguage(defaultLanguage)
    , defaultValue(defaultValue)
    , id(id)
{
}

MFXmlRenderThemeStyleMenu::~MFXmlRenderThemeStyleMenu()
{
    // Clearing the overlays cuts the references between layers, so that a cycle can be freed
    // together with the lists.
    for (const QSharedPointer<MFXmlRenderThemeStyleLayer> &layer : qAsConst(made))
        layer->overlays.clear();
}

QSharedPointer<MFXmlRenderThemeStyleLayer> MFXmlRenderThemeStyleMenu::createLayer(const QString &id, bool visible,
                                                                                  bool enabled)
{
    QSharedPointer<MFXmlRenderThemeStyleLayer> layer(
        new MFXmlRenderThemeStyleLayer(id, visible, enabled, defaultLanguage));
    made.append(layer);
    const auto existing = layerIndexById.constFind(id);
    if (existing != layerIndexById.constEnd()) {
        layers[existing.value()] = layer;
    } else {
        // The size before the append is the new layer's position; positions stay valid because
        // layers are replaced but not removed.
        layerIndexById.insert(id, layers.size());
        layers.append(layer);
    }
    return layer;
}

QSharedPointer<MFXmlRenderThemeStyleLayer> MFXmlRenderThemeStyleMenu::getLayer(const QString &id) const
{
    const auto found = layerIndexById.constFind(id);
    if (found == layerIndexById.constEnd())
        return {};
    return layers.at(found.value());
}
