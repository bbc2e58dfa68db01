#ifndef MFRENDERTHEMEHANDLER_H
#define MFRENDERTHEMEHANDLER_H

#include "MFRuleMatcherCache.h"

#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QStack>
#include <QString>

class MFDisplayModel;
class MFGraphicFactory;
class MFRenderTheme;
class MFRule;
class MFSymbol;
class MFXmlRenderInstruction;
class MFXmlRenderTheme;
class MFXmlRenderThemeStyleLayer;
class MFXmlRenderThemeStyleMenu;
class QXmlStreamReader;

/**
 * Reads one render-theme document into an MFRenderTheme: rules with their
 * sub-rules and drawing instructions, the drawing levels, and the style menu.
 *
 * When the style menu ends, the theme source's menu callback chooses the
 * visible rule categories; every rule and instruction of another category
 * parsed afterwards is left out of the tree. Nothing stops the parse but
 * broken XML: each problem is one warning, and the theme read so far is
 * returned.
 */
class MFRenderThemeHandler
{
public:
    /** The kind of an open element. */
    enum Element : int {
        ELEMENT_THEME = 0,       ///< rendertheme
        ELEMENT_INSTRUCTION = 1, ///< area, caption, circle, line, lineSymbol, pathText, symbol
        ELEMENT_RULE = 2,        ///< rule
        ELEMENT_STYLE = 3        ///< stylemenu, layer, cat, name, overlay
    };

    /**
     * Parses the document of @p xmlRenderTheme on the calling thread.
     *
     * @return the theme, or null (with a warning) when the document holds no
     *         rendertheme element or cannot be read
     */
    static QSharedPointer<MFRenderTheme> getRenderTheme(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                                        const QSharedPointer<MFDisplayModel> &displayModel,
                                                        const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme);

private:
    MFRenderThemeHandler(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                         const QSharedPointer<MFDisplayModel> &displayModel, const QString &relativePathPrefix,
                         const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme, QXmlStreamReader *reader);

    void processRenderTheme();
    void startElement();
    void endElement();
    /** Handles the start of one of the style-menu elements; false for any other element. */
    bool startStyleElement();
    /** Adds a rule to the open rule when its category is visible, and opens it. */
    void startRule();
    /** Adds @p instruction to the current rule when its category is visible. */
    void addInstruction(const QSharedPointer<MFXmlRenderInstruction> &instruction);

    /** Warns when an element of kind @p element may not stand where @p elementName does. */
    void checkElement(const QString &elementName, Element element) const;
    /** checkElement(), then opens the element. */
    void checkState(const QString &elementName, Element element);
    /** Whether items of @p category are kept: no filter, no category, or a chosen one. */
    bool isVisible(const QString &category) const;
    /** The value of the current element's attribute @p name (local name, first wins); null when absent. */
    QString getStringAttribute(const QString &name) const;
    /** The drawing level for the next area, line or circle; advances it. */
    int nextLevel() { return level++; }

    QSet<QString> categories;
    QSharedPointer<MFRule> currentRule;
    QSharedPointer<MFDisplayModel> displayModel;
    QStack<Element> elementStack;
    QSharedPointer<MFGraphicFactory> graphicFactory;
    int level = 0;
    QXmlStreamReader *reader;
    QString elementName;
    QString relativePathPrefix;
    QSharedPointer<MFRenderTheme> renderTheme;
    QStack<QSharedPointer<MFRule>> ruleStack;
    QHash<QString, QSharedPointer<MFSymbol>> symbols;
    QSharedPointer<MFXmlRenderTheme> xmlRenderTheme;
    QSharedPointer<MFXmlRenderThemeStyleMenu> styleMenu;
    QSharedPointer<MFXmlRenderThemeStyleLayer> currentLayer;
    /** The key and value matchers of this parse, shared by its rules. */
    MFRuleMatcherCache matcherCache;
};

#endif // MFRENDERTHEMEHANDLER_H
