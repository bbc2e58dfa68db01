/*
 * Puts off parsing until get() is called and keeps the outcome: a theme is handed out again, a
 * refusal gives null without another parse, and a plain failure leaves both fields unset for a
 * retry.
 */
#include "MFRenderThemeFuture.h"

#include "MFRenderTheme.h"
#include "MFRenderThemeHandler.h"

MFRenderThemeFuture::MFRenderThemeFuture(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                         const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme,
                                         const QSharedPointer<MFDisplayModel> &displayModel)
    : graphicFactory(graphicFactory)
    , xmlRenderTheme(xmlRenderTheme)
    , displayModel(displayModel)
{
}

QSharedPointer<MFRenderTheme> MFRenderThemeFuture::get()
{
    if (!renderTheme && !refused)
        renderTheme = MFRenderThemeHandler::getRenderTheme(graphicFactory, displayModel, xmlRenderTheme, &refused);
    return renderTheme;
}
