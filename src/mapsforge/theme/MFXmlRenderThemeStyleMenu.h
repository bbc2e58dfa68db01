#ifndef MFXMLRENDERTHEMESTYLEMENU_H
#define MFXMLRENDERTHEMESTYLEMENU_H

#include "MFXmlRenderThemeStyleLayer.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

/**
 * The style menu of a render theme: the layers among which the user picks one,
 * each with its overlays.
 *
 * The theme parser fills the menu and hands it to the theme source's menu
 * callback, which decides the visible rule categories. Afterwards the menu is
 * only read.
 *
 * The menu owns its layers for good: a theme may make layers overlays of one
 * another, even of themselves, a cycle that shared pointers alone would never
 * free, so the menu empties every layer's overlays when it ends. Layers are
 * read through the menu while it lives.
 */
class MFXmlRenderThemeStyleMenu
{
public:
    MFXmlRenderThemeStyleMenu(const QString &id, const QString &defaultLanguage,
                              const QString &defaultValue);
    ~MFXmlRenderThemeStyleMenu();
    Q_DISABLE_COPY(MFXmlRenderThemeStyleMenu)

    /**
     * Makes a layer with the menu's default language and stores it under
     * @p id. A layer stored earlier under the same id is replaced in the menu,
     * at its place in the layer order, but stays alive wherever it is already
     * an overlay.
     */
    QSharedPointer<MFXmlRenderThemeStyleLayer> createLayer(const QString &id, bool visible, bool enabled);
    /** The layer stored under @p id, or a null pointer. */
    QSharedPointer<MFXmlRenderThemeStyleLayer> getLayer(const QString &id) const;
    /**
     * Every layer of the menu, in the order of the theme document (by the
     * first layer element of each id), so that lists built from it are the
     * same on every run.
     */
    const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> &getLayers() const { return layers; }

    /** Attribute "defaultlang" of the stylemenu element; null when absent. */
    QString getDefaultLanguage() const { return defaultLanguage; }
    /** Attribute "defaultvalue": the id of the layer selected by default; null when absent. */
    QString getDefaultValue() const { return defaultValue; }
    QString getId() const { return id; }

private:
    QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> layers;
    /** Every layer made, those replaced under their id included. */
    QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> made;
    QHash<QString, int> layerIndexById;
    QString defaultLanguage;
    QString defaultValue;
    QString id;
};

#endif // MFXMLRENDERTHEMESTYLEMENU_H
