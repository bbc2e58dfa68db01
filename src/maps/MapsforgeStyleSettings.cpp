/*
 * Links a render theme's style menu with the user's choice of layer and overlays. The menu arrives
 * through getCategories(), which the theme parser calls, either during initFromFile() or when the
 * theme is parsed elsewhere. From then on the editor can list layers, fill the overlays model for
 * one of them and commit the checked entries with updateSelectedSettings(). The mutex is not
 * recursive and the private helper styleMenu() locks it, so methods here call the helpers before
 * taking the lock themselves.
 */
#include "MapsforgeStyleSettings.h"

#include <MFDisplayModel.h>
#include <MFExternalRenderTheme.h>
#include <MFRenderTheme.h>
#include <MFRenderThemeFuture.h>
#include <MFXmlRenderThemeStyleLayer.h>
#include <MFXmlRenderThemeStyleMenu.h>
#include <QMFGraphicFactory.h>

#include <QFile>
#include <QMutexLocker>

MapsforgeStyleSettings::MapsforgeStyleSettings(QObject *parent)
    : QObject(parent)
    , m_overlays(new MapsforgeStyleSettingsList(this))
{
}

bool MapsforgeStyleSettings::isInitialized() const
{
    return !styleMenu().isNull();
}

QStringList MapsforgeStyleSettings::getLayers(const QString &language) const
{
    QStringList titles;
    for (const auto &layer : visibleLayers())
        titles.append(layer->getTitle(language));
    return titles;
}

MapsforgeStyleSettingsList *MapsforgeStyleSettings::getOverlaysForLayer(const QString &layerId,
                                                                        const QString &language)
{
    // Clearing comes before the lookup, so a missing menu or an unknown layer leaves an empty
    // model and not the overlays of the layer shown before.
    m_overlays->clear();
    const QSharedPointer<MFXmlRenderThemeStyleMenu> menu = styleMenu();
    const QSharedPointer<MFXmlRenderThemeStyleLayer> layer =
        menu ? menu->getLayer(layerId) : QSharedPointer<MFXmlRenderThemeStyleLayer>();
    if (!layer)
        return m_overlays;

    QString selectedLayerId;
    QSet<QString> enabledOverlayIds;
    {
        // The choice is copied and the lock released before the model is filled, so nothing that
        // reacts to the model's changes runs with the mutex held.
        QMutexLocker locker(&m_mutex);
        selectedLayerId = m_selectedLayerId;
        enabledOverlayIds = m_enabledOverlayIds;
    }
    const bool isSelected = layer->getId() == selectedLayerId;
    for (const auto &overlay : layer->getOverlays()) {
        // With layer A selected and overlay x enabled, asking for A checks just x, whatever the
        // theme's defaults are. Asking for layer B checks the overlays the theme enables in B,
        // since the stored choice says nothing about them.
        const bool checked = isSelected ? enabledOverlayIds.contains(overlay->getId())
                                        : overlay->isEnabled();
        m_overlays->append(new MapsforgeStyleSettingsEntry(overlay->getId(),
                                                           overlay->getTitle(language), checked));
    }
    return m_overlays;
}

MapsforgeStyleSettingsList *MapsforgeStyleSettings::getOverlaysForLayer(int layerIndex,
                                                                        const QString &language)
{
    return getOverlaysForLayer(getLayerIdForIndex(layerIndex), language);
}

// The overlay ids come from the overlays model, the layer from the row, and nothing here checks
// that they match. Call getOverlaysForLayer() for the same row first, or another layer's overlays
// are stored with this one. The change stays in this object until getSettingsAsFlags() is read and
// saved.
void MapsforgeStyleSettings::updateSelectedSettings(int layerIndex)
{
    // This lookup locks the mutex through styleMenu(), so it has to finish before the locker below
    // is made; the other way round the thread would deadlock.
    const QString layerId = getLayerIdForIndex(layerIndex);
    QSet<QString> enabledOverlayIds;
    for (const MapsforgeStyleSettingsEntry *entry : m_overlays->toList()) {
        if (entry->checked())
            enabledOverlayIds.insert(entry->key());
    }
    QMutexLocker locker(&m_mutex);
    m_selectedLayerId = layerId;
    m_enabledOverlayIds = enabledOverlayIds;
}

int MapsforgeStyleSettings::getIndexForSelectedLayerId() const
{
    // Both calls lock the mutex themselves and therefore come before the locker.
    const QSharedPointer<MFXmlRenderThemeStyleMenu> menu = styleMenu();
    const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> layers = visibleLayers();
    QMutexLocker locker(&m_mutex);
    // Without a choice the theme's default layer is the one drawn.
    const QString layerId = m_selectedLayerId.isEmpty() && menu ? menu->getDefaultValue() : m_selectedLayerId;
    // Hidden layers are not in the list, so a selected layer that the theme hides gives -1, as
    // does an unknown one.
    for (int row = 0; row < layers.size(); ++row) {
        if (layers.at(row)->getId() == layerId)
            return row;
    }
    return -1;
}

void MapsforgeStyleSettings::initFromFile(const QString &path)
{
    if (isInitialized())
        return;
    // The parse calls getCategories(), which keeps the menu; the parsed theme
    // itself is not needed.
    const auto displayModel = QSharedPointer<MFDisplayModel>::create();
    const QSharedPointer<MFGraphicFactory> graphicFactory(new QMFGraphicFactory());
    // Passing this object as the menu callback is what brings the menu in. The mutex must not be
    // held here, because getCategories() takes it. If no menu arrives, isInitialized() stays false
    // and the next call parses again.
    const QSharedPointer<MFXmlRenderTheme> theme(new MFExternalRenderTheme(new QFile(path), this));
    MFRenderThemeFuture(graphicFactory, theme, displayModel).get();
}

QString MapsforgeStyleSettings::getLayerIdForIndex(int layerIndex) const
{
    const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> layers = visibleLayers();
    if (layerIndex < 0 || layerIndex >= layers.size())
        return QString();
    return layers.at(layerIndex)->getId();
}

void MapsforgeStyleSettings::setSettingsFromFlags(const QString &flags)
{
    // The text "hike,a,b" selects layer "hike" and adds overlays "a" and "b". Splitting an empty
    // text still yields one empty field, so first() is valid and no layer counts as selected.
    const QStringList fields = flags.split(QLatin1Char(','));
    QMutexLocker locker(&m_mutex);
    m_selectedLayerId = fields.first();
    for (int i = 1; i < fields.size(); ++i)
        m_enabledOverlayIds.insert(fields.at(i));
}

QString MapsforgeStyleSettings::getSettingsAsFlags() const
{
    QMutexLocker locker(&m_mutex);
    if (m_selectedLayerId.isNull())
        return QString();
    QStringList fields{m_selectedLayerId};
    // A set has no fixed order, so the same choice may give "hike,a,b" or "hike,b,a". Both read
    // back alike, but comparing the texts does not tell whether two choices are equal.
    fields.append(m_enabledOverlayIds.values());
    return fields.join(QLatin1Char(','));
}

QSet<QString> MapsforgeStyleSettings::getCategories(
    const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu)
{
    QString selectedLayerId;
    QSet<QString> enabledOverlayIds;
    {
        QMutexLocker locker(&m_mutex);
        // The first menu that is not null stays, so the rows shown in the editor do not shift when
        // the theme is parsed again. The answer below is still taken from the menu passed in.
        if (!m_styleMenu)
            m_styleMenu = styleMenu;
        selectedLayerId = m_selectedLayerId;
        enabledOverlayIds = m_enabledOverlayIds;
    }

    QSet<QString> categories;
    if (!styleMenu)
        return categories;
    // Until the user chooses, the theme's own choice holds: its default layer
    // with the overlays it enables.
    const bool chosen = !selectedLayerId.isEmpty();
    const QSharedPointer<MFXmlRenderThemeStyleLayer> layer =
        styleMenu->getLayer(chosen ? selectedLayerId : styleMenu->getDefaultValue());
    if (!layer)
        return categories;
    categories.unite(layer->getCategories());
    // Just the overlays of the layer in use are walked, so an enabled id that belongs to another
    // layer adds nothing.
    for (const auto &overlay : layer->getOverlays()) {
        if (chosen ? enabledOverlayIds.contains(overlay->getId()) : overlay->isEnabled())
            categories.unite(overlay->getCategories());
    }
    return categories;
}

QSharedPointer<MFXmlRenderThemeStyleMenu> MapsforgeStyleSettings::styleMenu() const
{
    // The shared pointer is copied under the lock, so the caller can go on using the menu after
    // the lock is released.
    QMutexLocker locker(&m_mutex);
    return m_styleMenu;
}

QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> MapsforgeStyleSettings::visibleLayers() const
{
    // Rows count visible layers: with A, a hidden B and C in the menu, row 0 is A and row 1 is C.
    // Without a menu the list is empty.
    QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> layers;
    if (const QSharedPointer<MFXmlRenderThemeStyleMenu> menu = styleMenu()) {
        for (const auto &layer : menu->getLayers()) {
            if (layer->isVisible())
                layers.append(layer);
        }
    }
    return layers;
}
