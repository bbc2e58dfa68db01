#ifndef MFRENDERTHEMEHANDLER_H
#define MFRENDERTHEMEHANDLER_H

#include "MFRuleMatcherCache.h"

#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QStack>
#include <QString>

class MFBitmapCache;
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
 *
 * A theme is outside input, so its size is bounded: a theme whose rules nest
 * deeper than MAX_RULE_DEPTH, or that has more than MAX_RULES rules or
 * MAX_INSTRUCTIONS drawing instructions, is refused whole with a warning.
 * Matching and scaling walk the rule tree recursively, and every rule and
 * instruction costs time on every tile; within these bounds both stay small.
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

    /** The deepest nesting of rules accepted; real themes stay below 20. */
    static constexpr int MAX_RULE_DEPTH = 256;
    /** The most rules a theme may have; the built-in theme has 415. */
    static constexpr int MAX_RULES = 50000;
    /** The most drawing instructions a theme may have, visible or not. */
    static constexpr int MAX_INSTRUCTIONS = 50000;

    /**
     * Parses the document of @p xmlRenderTheme on the calling thread.
     *
     * @param refused set to whether the theme was refused for its size, when not null
     * @return the theme, or null (with a warning) when the document holds no
     *         rendertheme element, cannot be read or is beyond the bounds
     */
    static QSharedPointer<MFRenderTheme> getRenderTheme(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                                        const QSharedPointer<MFDisplayModel> &displayModel,
                                                        const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme,
                                                        bool *refused = nullptr);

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
    /** Counts @p instruction against the bound and gives it the theme's bitmaps. */
    void adopt(MFXmlRenderInstruction &instruction);
    /** Stops the parse and drops the theme, with a warning giving @p reason. */
    void refuse(const QString &reason);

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
    /** The symbol and pattern bitmaps of the theme, shared by its instructions. */
    QSharedPointer<MFBitmapCache> bitmapCache;
    int ruleCount = 0;
    int instructionCount = 0;
    bool refused = false;
};

#endif // MFRENDERTHEMEHANDLER_H
