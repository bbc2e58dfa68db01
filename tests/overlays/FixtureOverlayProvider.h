#pragma once

#include <AbstractOverlayProvider.h>

/// An overlay source without data, for tests of the base and of the lists
/// that hold sources; it counts the calls of the operations its subclass owns.
class FixtureOverlayProvider : public AbstractOverlayProvider
{
public:
    explicit FixtureOverlayProvider(const QString &name = QString(),
                                    const QString &providerId = QString())
        : AbstractOverlayProvider(nullptr, nullptr, name, providerId, false)
    {
    }

    void loadNewObjects(const QGeoRectangle &, int) override { ++loadCalls; }
    void startLoading() override { set_loaded(true); }
    void stopLoading() override { set_loaded(false); }

    int loadCalls = 0;
};
