#ifndef MFRENDERTHEMEFUTURE_H
#define MFRENDERTHEMEFUTURE_H

#include <QSharedPointer>

class MFDisplayModel;
class MFGraphicFactory;
class MFRenderTheme;
class MFXmlRenderTheme;

/**
 * A render theme parsed on first demand, on the thread that first asks for
 * it: the tile thread when it renders its first tile, or the GUI thread when
 * only the style menu is wanted.
 *
 * One future is used by one thread at a time.
 */
class MFRenderThemeFuture
{
public:
    MFRenderThemeFuture(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                        const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme,
                        const QSharedPointer<MFDisplayModel> &displayModel);

    /**
     * The theme, parsed on the first call that yields one and kept from then
     * on. Null when the document holds no theme; the next call parses again.
     * A theme refused for its size stays refused: each tile would otherwise
     * parse it anew.
     */
    QSharedPointer<MFRenderTheme> get();

private:
    QSharedPointer<MFGraphicFactory> graphicFactory;
    QSharedPointer<MFXmlRenderTheme> xmlRenderTheme;
    QSharedPointer<MFDisplayModel> displayModel;
    QSharedPointer<MFRenderTheme> renderTheme;
    bool refused = false;
};

#endif // MFRENDERTHEMEFUTURE_H
