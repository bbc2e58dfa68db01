#ifndef MFXMLRENDERTHEMESTYLELAYER_H
#define MFXMLRENDERTHEMESTYLELAYER_H

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>

/**
 * One layer of a render theme's style menu.
 *
 * A layer names the rule categories it shows and carries its title in several
 * languages. As the selected layer it is offered to the user when visible; as
 * an overlay of another layer it can be switched on and off, and is on by
 * default when enabled. The same layer object may be an overlay of several
 * layers.
 */
class MFXmlRenderThemeStyleLayer
{
public:
    MFXmlRenderThemeStyleLayer(const QString &id, bool visible, bool enabled,
                               const QString &defaultLanguage);

    /** Adds @p category to the categories shown; a repeat is held once. */
    void addCategory(const QString &category);
    /** Appends @p overlay to the overlays; a repeat is held twice. */
    void addOverlay(const QSharedPointer<MFXmlRenderThemeStyleLayer> &overlay);
    /** Sets the title for @p language, replacing an earlier one. */
    void addTranslation(const QString &language, const QString &title);

    const QSet<QString> &getCategories() const { return categories; }
    const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> &getOverlays() const { return overlays; }
    const QHash<QString, QString> &getTitles() const { return titles; }
    QString getId() const { return id; }
    /** Whether the layer is offered for selection. */
    bool isVisible() const { return visible; }
    /** Whether the layer, as an overlay, is on unless the user chose otherwise. */
    bool isEnabled() const { return enabled; }

    /**
     * The title in @p language, else the title in the menu's default language,
     * else a null string.
     */
    QString getTitle(const QString &language) const;

private:
    friend class MFXmlRenderThemeStyleMenu; // breaks the overlay cycles when the menu ends

    QSet<QString> categories;
    QString defaultLanguage;
    QString id;
    QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> overlays;
    QHash<QString, QString> titles;
    bool visible;
    bool enabled;
};

#endif // MFXMLRENDERTHEMESTYLELAYER_H
