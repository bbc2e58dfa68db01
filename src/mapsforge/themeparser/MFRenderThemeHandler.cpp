/*
 * Turns a stream of XML tokens into a render theme. getRenderTheme() opens the source and runs a
 * handler that lives for one parse; processRenderTheme() passes start and end tags to
 * startElement() and endElement(). Two stacks follow the nesting: elementStack holds the kinds of
 * the open elements and serves the placement warnings, ruleStack holds the open rules and decides
 * where a new rule is attached. Order in the document matters: symbols, parent layers and the
 * style menu affect what comes after them. The refused flag ends the loop and discards the result.
 */
#include "MFRenderThemeHandler.h"

#include "MFArea.h"
#include "MFBitmapCache.h"
#include "MFBuiltInRenderTheme.h"
#include "MFCaption.h"
#include "MFCircle.h"
#include "MFLine.h"
#include "MFLineSymbol.h"
#include "MFPathText.h"
#include "MFRenderTheme.h"
#include "MFRenderThemeBuilder.h"
#include "MFRule.h"
#include "MFRuleBuilder.h"
#include "MFSymbol.h"
#include "MFXmlRenderTheme.h"
#include "MFXmlRenderThemeMenuCallback.h"
#include "MFXmlRenderThemeStyleLayer.h"
#include "MFXmlRenderThemeStyleMenu.h"
#include "MFXmlUtils.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

/** Every element the parser knows; only these open an entry on the element stack. */
bool isKnownElement(const QString &name)
{
    // Must list the same names that startElement() and startStyleElement() push for. endElement()
    // pops by this set, so a name missing here would leave its entry on the stack, and a name too
    // many would pop the entry of an enclosing element.
    static const QSet<QString> names = {
        QStringLiteral("rendertheme"), QStringLiteral("rule"),     QStringLiteral("area"),
        QStringLiteral("caption"),     QStringLiteral("cat"),      QStringLiteral("circle"),
        QStringLiteral("layer"),       QStringLiteral("line"),     QStringLiteral("lineSymbol"),
        QStringLiteral("name"),        QStringLiteral("overlay"),  QStringLiteral("pathText"),
        QStringLiteral("stylemenu"),   QStringLiteral("symbol"),
    };
    return names.contains(name);
}

void warnMisplaced(const QString &elementName)
{
    qWarning().noquote() << QStringLiteral("misplaced element ignored: ") + elementName;
}

} // namespace

QSharedPointer<MFRenderTheme>
MFRenderThemeHandler::getRenderTheme(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                     const QSharedPointer<MFDisplayModel> &displayModel,
                                     const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme, bool *refused)
{
    MFBuiltInRenderTheme::initResources();
    // A null source and a source without a stream end the same way. This path returns before
    // refused is written, so MFRenderThemeFuture keeps its false and asks again on the next call.
    QIODevice *device = xmlRenderTheme ? xmlRenderTheme->getRenderThemeAsStream() : nullptr;
    if (!device) {
        qWarning() << "missing element: rules";
        return QSharedPointer<MFRenderTheme>();
    }

    QXmlStreamReader reader(device);
    // The handler keeps the reader as a plain pointer; the reader is declared first and therefore
    // outlives it.
    MFRenderThemeHandler handler(graphicFactory, displayModel, xmlRenderTheme->getRelativePathPrefix(),
                                 xmlRenderTheme, &reader);
    handler.processRenderTheme();
    // Detaches the reader from the device before the device is closed.
    reader.clear();
    // The device stays with the source, which reopens it for a later parse.
    device->close();
    if (refused)
        *refused = handler.refused;
    // By now the handler may hold a theme with part of its rules; a refused theme is not handed
    // out in that state.
    if (handler.refused)
        return QSharedPointer<MFRenderTheme>();
    return handler.renderTheme;
}

MFRenderThemeHandler::MFRenderThemeHandler(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                           const QSharedPointer<MFDisplayModel> &displayModel,
                                           const QString &relativePathPrefix,
                                           const QSharedPointer<MFXmlRenderTheme> &xmlRenderTheme,
                                           QXmlStreamReader *reader)
    : displayModel(displayModel)
    , graphicFactory(graphicFactory)
    , reader(reader)
    , relativePathPrefix(relativePathPrefix)
    , xmlRenderTheme(xmlRenderTheme)
    , bitmapCache(new MFBitmapCache)
{
}

void MFRenderThemeHandler::processRenderTheme()
{
    // A fresh reader reports NoToken, which matches no branch, so the first pass does nothing but
    // move on to the first real token.
    for (QXmlStreamReader::TokenType token = reader->tokenType(); token != QXmlStreamReader::EndDocument && !refused;
         token = reader->readNext()) {
        if (token == QXmlStreamReader::StartElement) {
            startElement();
        } else if (token == QXmlStreamReader::EndElement) {
            endElement();
        } else if (token == QXmlStreamReader::Invalid) {
            // Leaving the loop is necessary: after an error the reader goes on returning Invalid
            // and would not reach EndDocument. A theme begun before the error is kept and still
            // gets its levels below.
            qWarning().noquote() << QStringLiteral("Invalid XML element found: %1, %2 (line %3, column %4)")
                                            .arg(reader->name().toString(), reader->errorString())
                                            .arg(reader->lineNumber())
                                            .arg(reader->columnNumber());
            break;
        }
    }

    if (refused)
        return;
    // Levels are handed out from 0, so the counter now equals their number: an area, a caption and
    // a line take levels 0, none and 1, and setLevels() receives 2.
    if (renderTheme)
        renderTheme->setLevels(level);
    else
        qWarning() << "missing element: rules";
}

// Only sets the flag. The code that called it runs on to its own end, and processRenderTheme()
// stops before handling another token.
void MFRenderThemeHandler::refuse(const QString &reason)
{
    qWarning().noquote() << QStringLiteral("render theme refused: ") + reason;
    refused = true;
}

void MFRenderThemeHandler::adopt(MFXmlRenderInstruction &instruction)
{
    // Counting comes before the comparison, so instruction number 50000 is accepted and number
    // 50001 refuses the theme.
    if (++instructionCount > MAX_INSTRUCTIONS)
        refuse(QStringLiteral("more than %1 drawing instructions").arg(MAX_INSTRUCTIONS));
    instruction.setBitmapCache(bitmapCache);
}

void MFRenderThemeHandler::startElement()
{
    elementName = reader->name().toString();

    if (elementName == QLatin1String("rendertheme")) {
        // checkState() warns but does not reject, so a misplaced element is still processed below.
        // The same holds for the rules and instructions.
        checkState(elementName, ELEMENT_THEME);
        renderTheme = MFRenderThemeBuilder(graphicFactory, elementName, reader).build();
    } else if (elementName == QLatin1String("rule")) {
        checkState(elementName, ELEMENT_RULE);
        startRule();
    } else if (elementName == QLatin1String("area")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        // The level is taken before addInstruction() looks at the category. A hidden area uses up
        // its level too, so the numbering does not shift with the chosen categories.
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFArea(graphicFactory, displayModel, elementName, reader, nextLevel(), relativePathPrefix)));
    } else if (elementName == QLatin1String("caption")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        // At this point the map holds just the symbols that stood earlier in the document.
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFCaption(graphicFactory, displayModel, elementName, reader, symbols)));
    } else if (elementName == QLatin1String("circle")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFCircle(graphicFactory, displayModel, elementName, reader, nextLevel())));
    } else if (elementName == QLatin1String("line")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFLine(graphicFactory, displayModel, elementName, reader, nextLevel(), relativePathPrefix)));
    } else if (elementName == QLatin1String("lineSymbol")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFLineSymbol(graphicFactory, displayModel, elementName, reader, relativePathPrefix)));
    } else if (elementName == QLatin1String("pathText")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        addInstruction(QSharedPointer<MFXmlRenderInstruction>(
                new MFPathText(graphicFactory, displayModel, elementName, reader)));
    } else if (elementName == QLatin1String("symbol")) {
        checkState(elementName, ELEMENT_INSTRUCTION);
        const QSharedPointer<MFSymbol> symbol(
                new MFSymbol(graphicFactory, displayModel, elementName, reader, relativePathPrefix));
        adopt(*symbol);
        // Kept whatever its category, so that captions can still use its icon.
        if (currentRule)
            currentRule->addRenderingInstruction(symbol);
        // The map and the rule share one object. A later symbol with the same id replaces the
        // earlier one in the map, while the earlier one stays in its rule.
        if (!symbol->getId().isNull())
            symbols.insert(symbol->getId(), symbol);
    } else if (!startStyleElement()) {
        // An unknown element pushes nothing, and endElement() pops nothing for it. Its children
        // are therefore still handled, and checked as if they stood directly in its parent.
        qWarning().noquote() << QStringLiteral("unknown element: ") + elementName;
        qWarning().noquote() << QStringLiteral("Rendertheme missing or invalid resource ");
    }
}

bool MFRenderThemeHandler::startStyleElement()
{
    if (elementName == QLatin1String("stylemenu")) {
        styleMenu.reset(new MFXmlRenderThemeStyleMenu(getStringAttribute(QStringLiteral("id")),
                                                      getStringAttribute(QStringLiteral("defaultlang")),
                                                      getStringAttribute(QStringLiteral("defaultvalue"))));
        // The layers of an earlier menu take nothing more.
        currentLayer.reset();
    } else if (elementName == QLatin1String("layer")) {
        if (!styleMenu) {
            warnMisplaced(elementName);
        } else {
            // createLayer() takes visible before enabled. Both are bool, so a swap would compile
            // without complaint.
            const bool enabled = MFXmlUtils::parseBoolean(getStringAttribute(QStringLiteral("enabled")));
            const bool visible = MFXmlUtils::parseBoolean(getStringAttribute(QStringLiteral("visible")));
            // The layer stays current past its own end tag, until another layer or stylemenu
            // starts.
            currentLayer = styleMenu->createLayer(getStringAttribute(QStringLiteral("id")), visible, enabled);
            // Looked up after the new layer took its id: a layer naming its own id
            // as parent finds itself, still empty, and inherits nothing.
            const QString parent = getStringAttribute(QStringLiteral("parent"));
            // The parent has to be defined earlier in the document; an id that is not found leaves
            // the layer without inherited entries. Categories and overlays are copied as they are
            // now, so what the parent gains later is not passed on.
            if (!parent.isNull()) {
                if (const QSharedPointer<MFXmlRenderThemeStyleLayer> parentLayer = styleMenu->getLayer(parent)) {
                    for (const QString &category : parentLayer->getCategories())
                        currentLayer->addCategory(category);
                    for (const QSharedPointer<MFXmlRenderThemeStyleLayer> &overlay : parentLayer->getOverlays())
                        currentLayer->addOverlay(overlay);
                }
            }
        }
    } else if (elementName == QLatin1String("cat")) {
        if (currentLayer)
            currentLayer->addCategory(getStringAttribute(QStringLiteral("id")));
        else
            warnMisplaced(elementName);
    } else if (elementName == QLatin1String("name")) {
        if (currentLayer)
            currentLayer->addTranslation(getStringAttribute(QStringLiteral("lang")),
                                         getStringAttribute(QStringLiteral("value")));
        else
            warnMisplaced(elementName);
    } else if (elementName == QLatin1String("overlay")) {
        // Overlays are found by id among the layers created so far. An id without a layer adds
        // nothing and gives no warning.
        if (!currentLayer || !styleMenu) {
            warnMisplaced(elementName);
        } else if (const QSharedPointer<MFXmlRenderThemeStyleLayer> overlay =
                           styleMenu->getLayer(getStringAttribute(QStringLiteral("id")))) {
            currentLayer->addOverlay(overlay);
        }
    } else {
        return false;
    }
    // Pushed for misplaced elements as well, because endElement() pops by name and does not know
    // whether the element was used.
    elementStack.push(ELEMENT_STYLE);
    return true;
}

void MFRenderThemeHandler::startRule()
{
    // Checked before the rule is built: the optimizer looks at every open ancestor.
    if (ruleStack.size() >= MAX_RULE_DEPTH) {
        // The stack holds the ancestors only: with 256 rules open, the next one would be level 257
        // and is refused.
        refuse(QStringLiteral("rules nest deeper than %1").arg(MAX_RULE_DEPTH));
        return;
    }
    if (++ruleCount > MAX_RULES) {
        refuse(QStringLiteral("more than %1 rules").arg(MAX_RULES));
        return;
    }
    const QSharedPointer<MFRule> rule = MFRuleBuilder(elementName, reader, &ruleStack, &matcherCache).build();
    // currentRule is still the enclosing rule here. A sub-rule is attached at its start, whereas a
    // top-level rule waits for endElement(), which gives it to the theme.
    if (!ruleStack.isEmpty() && isVisible(rule->getCategory()))
        currentRule->addSubRule(rule);
    // Opened even when left out, so that its sub-rules are left out with it.
    currentRule = rule;
    ruleStack.push(rule);
}

void MFRenderThemeHandler::addInstruction(const QSharedPointer<MFXmlRenderInstruction> &instruction)
{
    // Comes first so that hidden instructions, and those outside a rule, count against the limit
    // too.
    adopt(*instruction);
    if (currentRule && isVisible(instruction->getCategory()))
        currentRule->addRenderingInstruction(instruction);
}

void MFRenderThemeHandler::endElement()
{
    elementName = reader->name().toString();
    // The kind on top is not compared: the reader reports an error for badly nested tags, so the
    // known start and end tags pair up.
    if (isKnownElement(elementName) && !elementStack.isEmpty())
        elementStack.pop();

    if (elementName == QLatin1String("rule") && !ruleStack.isEmpty()) {
        const QSharedPointer<MFRule> rule = ruleStack.pop();
        if (!ruleStack.isEmpty()) {
            // The closed sub-rule was attached when it started; what remains is to make its parent
            // current again for the instructions that follow.
            currentRule = ruleStack.top();
        } else if (renderTheme && isVisible(rule->getCategory())) {
            // A top-level rule; currentRule stays on it until the next rule starts.
            renderTheme->addRule(rule);
        }
    } else if (elementName == QLatin1String("stylemenu")) {
        // Without a callback the set stays empty, which isVisible() takes as no filter. An empty
        // set returned by the callback has the same effect. The source cannot be null, as
        // getRenderTheme() returns early in that case.
        if (MFXmlRenderThemeMenuCallback *menuCallback = xmlRenderTheme->getMenuCallback())
            categories = menuCallback->getCategories(styleMenu);
    }
}

void MFRenderThemeHandler::checkElement(const QString &elementName, Element element) const
{
    switch (element) {
    case ELEMENT_THEME:
        if (!elementStack.isEmpty())
            qWarning().noquote() << QStringLiteral("unexpected element: ") + elementName;
        break;
    case ELEMENT_RULE:
        if (elementStack.isEmpty())
            qWarning() << "elementStack is empty";
        else if (elementStack.top() != ELEMENT_THEME && elementStack.top() != ELEMENT_RULE)
            qWarning().noquote() << QStringLiteral("unexpected element: ") + elementName;
        break;
    case ELEMENT_INSTRUCTION:
        if (elementStack.isEmpty() || elementStack.top() != ELEMENT_RULE)
            qWarning().noquote() << QStringLiteral("unexpected element: ") + elementName;
        break;
    case ELEMENT_STYLE:
        break;
    }
}

void MFRenderThemeHandler::checkState(const QString &elementName, Element element)
{
    // The check has to precede the push, because it expects the parent's kind on top of the stack.
    checkElement(elementName, element);
    elementStack.push(element);
}

bool MFRenderThemeHandler::isVisible(const QString &category) const
{
    // With the categories "a" and "b" chosen, an item in "a" or with no category is kept and one
    // in "c" is left out.
    return categories.isEmpty() || category.isNull() || categories.contains(category);
}

QString MFRenderThemeHandler::getStringAttribute(const QString &name) const
{
    return MFXmlUtils::getAttribute(reader->attributes(), name);
}
