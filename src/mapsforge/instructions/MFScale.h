#ifndef MFSCALE_H
#define MFSCALE_H

/**
 * Scope of the scale mode of a drawing instruction (attribute "scale"): which
 * of its sizes grow with the zoom level's stroke factor.
 */
class MFScale
{
public:
    MFScale() = default;

    enum Scale : int {
        ALL = 0,   ///< "all": stroke width, dash pattern and offset
        NONE = 1,  ///< "none": nothing; the sizes stay display-scaled only
        STROKE = 2 ///< any other text: stroke width and offset, not the dash pattern
    };
};

#endif // MFSCALE_H
