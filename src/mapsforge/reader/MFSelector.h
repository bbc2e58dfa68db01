#ifndef MFSELECTOR_H
#define MFSELECTOR_H

/** What a map file read returns. */
class MFSelector
{
public:
    enum Selector : int {
        /** Points of interest and all ways. */
        ALL = 0,
        /** Points of interest only; the way sections are not read. */
        POIS = 1,
        /** Points of interest and only the ways that can carry a label. */
        LABELS = 2,
    };

    MFSelector() = default;
};

#endif // MFSELECTOR_H
