#ifndef MFRENDERTHEMEBUILDER_H
#define MFRENDERTHEMEBUILDER_H

#include <QSharedPointer>
#include <QString>

class MFGraphicFactory;
class MFRenderTheme;
class QXmlStreamReader;

/**
 * Reads the attributes of a theme's root element ("rendertheme"): the
 * version, the map backgrounds and the base stroke width and text size; and
 * makes the render theme from them.
 */
class MFRenderThemeBuilder
{
public:
    /**
     * Reads the root element that @p reader stands on and validates it.
     * Unknown attributes, a missing version and a version above 5 are
     * reported; the theme is built in every case. A base size that is no
     * finite number is reported and taken as 1, one beyond
     * MFXmlUtils::MAX_BASE_SIZE is reported and limited to it.
     */
    MFRenderThemeBuilder(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QString &elementName,
                         const QXmlStreamReader *reader);

    /** A new, empty render theme with this root element's values. */
    QSharedPointer<MFRenderTheme> build() const;
    /** False, with a warning, when the version is missing or newer than 5. */
    bool validate(const QString &elementName) const;

private:
    friend class MFRenderTheme;

    void extractValues(const QString &elementName, const QXmlStreamReader *reader);

    float baseStrokeWidth = 1.0f;
    float baseTextSize = 1.0f;
    bool hasBackgroundOutside = false;
    int mapBackground;
    int mapBackgroundOutside = 0;
    int version = 0;
    bool hasVersion = false;
    QSharedPointer<MFGraphicFactory> graphicFactory;
};

#endif // MFRENDERTHEMEBUILDER_H
