#pragma once

#include <AbstractOverlayProvider.h>
#include <MapOverlayObject.h>

/// An overlay source without data, for tests of the base and of the lists
/// that hold sources; it counts the calls of the operations its subclass
/// owns, and features and icons are given to it by hand.
class FixtureOverlayProvider : public AbstractOverlayProvider
{
public:
    explicit FixtureOverlayProvider(const QString &name = QString(),
                                    const QString &providerId = QString(),
                                    GlobalImageProvider *imageProvider = nullptr)
        : AbstractOverlayProvider(nullptr, imageProvider, name, providerId, false)
    {
    }

    void loadNewObjects(const QGeoRectangle &, int) override { ++loadCalls; }
    void startLoading() override { set_loaded(true); }
    void stopLoading() override
    {
        cleanup();
        set_loaded(false);
    }

    /// Loads a feature as a pass would.
    void add(MapOverlayObject *object) { publishObject(object); }
    using AbstractOverlayProvider::insertImage;

    int loadCalls = 0;
};
