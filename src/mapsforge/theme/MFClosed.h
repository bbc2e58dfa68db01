#ifndef MFCLOSED_H
#define MFCLOSED_H

class QString;

/** Scope of the closed-state enumeration of render-theme rules (attribute "closed"). */
class MFClosed
{
public:
    MFClosed() = default;

    enum Closed : int {
        ANY = 0, ///< "any"
        NO = 1,  ///< "no": linear ways
        YES = 2  ///< "yes": closed ways
    };

    /** "any", "no" or "yes", compared case-sensitively; 3, outside the enumeration, for any other text. */
    static Closed fromString(const QString &value);
};

#endif // MFCLOSED_H
