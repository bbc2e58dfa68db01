#ifndef MFELEMENT_H
#define MFELEMENT_H

class QString;

/** Scope of the element-kind enumeration of render-theme rules (attribute "e"). */
class MFElement
{
public:
    MFElement() = default;

    enum Element : int {
        ANY = 0,  ///< "any"
        NODE = 1, ///< "node": points of interest
        WAY = 2   ///< "way"
    };

    /** "any", "node" or "way", compared case-sensitively; 3, outside the enumeration, for any other text. */
    static Element fromString(const QString &value);
};

#endif // MFELEMENT_H
