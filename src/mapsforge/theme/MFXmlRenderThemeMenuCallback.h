#ifndef MFXMLRENDERTHEMEMENUCALLBACK_H
#define MFXMLRENDERTHEMEMENUCALLBACK_H

#include <QSet>
#include <QSharedPointer>
#include <QString>

class MFXmlRenderThemeStyleMenu;

/**
 * Chooses the rule categories of a render theme that stay visible, once the
 * parser has read the theme's style menu. The owner of the style choices
 * implements it and may keep the menu.
 */
class MFXmlRenderThemeMenuCallback
{
public:
    virtual ~MFXmlRenderThemeMenuCallback() = default;

    /** The visible category ids for @p styleMenu; an empty set shows every category. */
    virtual QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) = 0;
};

#endif // MFXMLRENDERTHEMEMENUCALLBACK_H
