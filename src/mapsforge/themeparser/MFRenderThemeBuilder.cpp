/*
 * Takes the root element's attributes out of the XML reader and hands them to a new render theme.
 * The constructor does all the reading: it sets the defaults, lets extractValues() overwrite those
 * the document names, then has validate() log problems. build() only passes the collected values
 * on, so a builder is complete once constructed.
 */
#include "MFRenderThemeBuilder.h"

#include "MFGraphicFactory.h"
#include "MFRenderTheme.h"
#include "MFXmlUtils.h"

#include <QXmlStreamReader>
#include <QtDebug>

namespace {

/** The newest theme version this parser knows. */
constexpr int RENDER_THEME_VERSION = 5;

/** A base size: a non-negative float, 1 when it is no finite number, limited to MFXmlUtils::MAX_BASE_SIZE. */
float baseSize(const QString &name, const QString &value)
{
    return MFXmlUtils::limitedFloat(name, MFXmlUtils::parseNonNegativeFloat(name, value), 1.0f,
                                    MFXmlUtils::MAX_BASE_SIZE);
}

} // namespace

// The white background is made with the parameter graphicFactory; the member of the same name is
// declared later and is not set yet. The result of validate() is dropped, since an unsuitable
// version must not stop the build.
MFRenderThemeBuilder::MFRenderThemeBuilder(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                           const QString &elementName, const QXmlStreamReader *reader)
    : mapBackground(graphicFactory->createColor(MFColor::WHITE))
    , graphicFactory(graphicFactory)
{
    extractValues(elementName, reader);
    validate(elementName);
}

void MFRenderThemeBuilder::extractValues(const QString &elementName, const QXmlStreamReader *reader)
{
    const QXmlStreamAttributes attributes = reader->attributes();
    for (int index = 0; index < attributes.size(); ++index) {
        const QXmlStreamAttribute &attribute = attributes.at(index);
        const QStringRef name = attribute.qualifiedName();
        const QString value = attribute.value().toString();
        if (name == QLatin1String("xmlns") || name == QLatin1String("xmlns:xsi")
            || name == QLatin1String("xsi:schemaLocation")) {
            continue;
        } else if (name == QLatin1String("version")) {
            version = MFXmlUtils::parseNonNegativeInteger(name.toString(), value);
            // Kept apart from the number because 0 is also the default: version="0" passes
            // validate(), a missing attribute does not.
            hasVersion = true;
        } else if (name == QLatin1String("map-background")) {
            mapBackground = MFXmlUtils::getColor(graphicFactory, value);
        } else if (name == QLatin1String("map-background-outside")) {
            mapBackgroundOutside = MFXmlUtils::getColor(graphicFactory, value);
            hasBackgroundOutside = true;
        } else if (name == QLatin1String("base-stroke-width")) {
            baseStrokeWidth = baseSize(name.toString(), value);
        } else if (name == QLatin1String("base-text-size")) {
            baseTextSize = baseSize(name.toString(), value);
        } else {
            MFXmlUtils::createXmlPullParserException(elementName, name.toString(), value, index);
        }
    }
}

bool MFRenderThemeBuilder::validate(const QString &elementName) const
{
    if (!hasVersion) {
        MFXmlUtils::checkMandatoryAttribute(elementName, QStringLiteral("version"), nullptr);
        return false;
    }
    if (version > RENDER_THEME_VERSION) {
        qWarning().noquote() << QStringLiteral("unsupported newer render theme version: ") + QString::number(version);
        return false;
    }
    return true;
}

QSharedPointer<MFRenderTheme> MFRenderThemeBuilder::build() const
{
    // As a friend, MFRenderTheme can read the private fields through this pointer.
    // MFRenderThemeHandler calls build() on a temporary, so the pointer is dead after that
    // statement and must not be kept.
    return QSharedPointer<MFRenderTheme>(new MFRenderTheme(this));
}
