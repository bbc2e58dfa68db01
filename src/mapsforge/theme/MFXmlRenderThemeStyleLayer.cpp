/*
 * Collects a layer's categories, overlays and titles as the menu reader adds them, and picks a
 * title by language with one fallback.
 */
#include "MFXmlRenderThemeStyleLayer.h"

MFXmlRenderThemeStyleLayer::MFXmlRenderThemeStyleLayer(const QString &id, bool visible, bool enabled,
                                                       const QString &defaultLanguage)
    : defaultLanguage(defaultLanguage)
    , id(id)
    , visible(visible)
    , enabled(enabled)
{
}

void MFXmlRenderThemeStyleLayer::addCategory(const QString &category)
{
    categories.insert(category);
}

void MFXmlRenderThemeStyleLayer::addOverlay(const QSharedPointer<MFXmlRenderThemeStyleLayer> &overlay)
{
    overlays.append(overlay);
}

void MFXmlRenderThemeStyleLayer::addTranslation(const QString &language, const QString &title)
{
    titles.insert(language, title);
}

QString MFXmlRenderThemeStyleLayer::getTitle(const QString &language) const
{
    const QString title = titles.value(language);
    // Null means no title is stored for the language. A title that is empty but not null is
    // returned and prevents the fallback.
    if (!title.isNull())
        return title;
    return titles.value(defaultLanguage);
}
