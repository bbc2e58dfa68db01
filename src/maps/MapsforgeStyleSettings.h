#pragma once

#include "MapsforgeStyleSettingsList.h"

#include <MFXmlRenderThemeMenuCallback.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class MFXmlRenderThemeStyleLayer;
class MFXmlRenderThemeStyleMenu;

/**
 * The user's choice from the style menu of one render style: the selected
 * layer and its enabled overlays.
 *
 * As the theme's menu callback it answers, whenever the theme is parsed, with
 * the categories of the selected layer and of its enabled overlays. Until a
 * layer is selected the theme's defaults hold: its default layer with the
 * overlays it enables. A selected layer, or a default one, that the theme
 * lacks gives an empty answer, and the whole theme is drawn. It keeps the
 * first style menu it is shown and offers its
 * visible layers, and the overlays of a layer as a list model, to the style
 * editor. The choice travels as a flags text: the layer id, then each enabled
 * overlay id, separated by "," (overlays in no particular order).
 *
 * Rows of visible layers follow the style menu's layer order, the same in
 * getLayers(), getLayerIdForIndex() and getIndexForSelectedLayerId().
 *
 * The choice and the menu are guarded by a mutex, since the tile thread calls
 * getCategories() while the GUI thread may change the choice; the overlays
 * model belongs to the GUI thread.
 */
class MapsforgeStyleSettings : public QObject, public MFXmlRenderThemeMenuCallback
{
    Q_OBJECT
    Q_PROPERTY(MapsforgeStyleSettingsList *overlays READ overlays NOTIFY overlaysChanged)

public:
    explicit MapsforgeStyleSettings(QObject *parent = nullptr);

    /// The overlays of the layer last asked for; always the same model.
    MapsforgeStyleSettingsList *overlays() const { return m_overlays; }

    /// Whether a style menu is held.
    Q_INVOKABLE bool isInitialized() const;
    /// The titles of the visible layers in @p language (else the menu's default language).
    Q_INVOKABLE QStringList getLayers(const QString &language) const;
    /**
     * Refills the overlays model with the overlays of the layer @p layerId,
     * titled in @p language. Overlays of the selected layer are checked when
     * enabled in the choice, those of another layer when the theme enables
     * them by default.
     */
    Q_INVOKABLE MapsforgeStyleSettingsList *getOverlaysForLayer(const QString &layerId,
                                                                const QString &language);
    /// As above, for the visible layer at row @p layerIndex.
    Q_INVOKABLE MapsforgeStyleSettingsList *getOverlaysForLayer(int layerIndex,
                                                                const QString &language);
    /**
     * Selects the visible layer at row @p layerIndex (none when the row names
     * none) with the overlays checked in the overlays model.
     */
    Q_INVOKABLE void updateSelectedSettings(int layerIndex);
    /// The row of the selected layer (the theme's default layer while none
    /// is selected) among the visible layers, or -1.
    Q_INVOKABLE int getIndexForSelectedLayerId() const;

    /**
     * Parses the theme file at @p path to read its style menu, once: later
     * calls do nothing. A file that cannot be read or has no menu leaves the
     * object uninitialised.
     */
    void initFromFile(const QString &path);
    /// The id of the visible layer at row @p layerIndex, or a null string.
    QString getLayerIdForIndex(int layerIndex) const;
    /// Takes the choice from a flags text; the enabled overlays are added to those held.
    void setSettingsFromFlags(const QString &flags);
    /// The choice as a flags text; empty when no layer is selected.
    QString getSettingsAsFlags() const;

    /**
     * Keeps @p styleMenu when no menu is held yet and returns the categories
     * of the selected layer in it and of that layer's enabled overlays; with
     * no layer selected, those of @p styleMenu's default layer and of the
     * overlays it enables by default.
     */
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override;

Q_SIGNALS:
    void overlaysChanged(MapsforgeStyleSettingsList *overlays);

private:
    QSharedPointer<MFXmlRenderThemeStyleMenu> styleMenu() const;
    QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> visibleLayers() const;

    MapsforgeStyleSettingsList *const m_overlays;
    mutable QMutex m_mutex;
    QSharedPointer<MFXmlRenderThemeStyleMenu> m_styleMenu;
    QString m_selectedLayerId;
    QSet<QString> m_enabledOverlayIds;
};
