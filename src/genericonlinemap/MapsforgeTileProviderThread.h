#pragma once

#include "AbstractTileProviderThread.h"

#include <QSharedPointer>

class MFMapFile;
class MFTileBitmap;

/**
 * The tile provider thread of Mapsforge maps and multi-maps: its worker opens
 * the map file, or every member file of a multi-map as one data store, builds
 * the render theme of the current style (the built-in theme when the style's
 * file is missing), renders each requested tile with the vector map engine
 * and answers with the tile as PNG.
 *
 * The map files, renderer and parsed theme live on the worker from tile to
 * tile and are rebuilt only when a map or style is handed over; the
 * renderer's memory of labels across tile borders is cleared whenever the
 * tile version changes. The tile size and scale factors follow the settings'
 * change signals and take effect at the next tile.
 */
class MapsforgeTileProviderThread : public AbstractTileProviderThread
{
    Q_OBJECT

public:
    explicit MapsforgeTileProviderThread(GlobalSettings *settings, QObject *parent = nullptr);
    ~MapsforgeTileProviderThread() override;

    /// Writes @p bitmap into @p png as PNG; false when it cannot be written.
    static bool encodeTile(const MFTileBitmap &bitmap, QByteArray &png);

protected:
    void run() override;
    /// Adds, for a multi-map, its members: the maps named in its list, in the order of @p allMaps.
    TileMapSource describeMap(const MapFileObject &map, const QList<MapFileObject *> &allMaps,
                              const DataFolders &folders) const override;

private:
    /// The rendering settings, kept equal to the settings object's by its change signals.
    struct RenderSettings
    {
        int tileSize = 256;
        float userScaleFactor = 1;
        float textScaleFactor = 1;
    };
    /// The engine objects of one run of the worker.
    struct Worker;

    RenderSettings renderSettings() const;
    void openMap(Worker &worker, const TileMapSource &map);
    /// The opened map file at @p path, or null after a debug line and mapfileOpenError().
    QSharedPointer<MFMapFile> loadMapFileInternal(const QString &path, const QString &language);
    void reportOpenError(const QString &path);
    void buildTheme(Worker &worker, const TileStyleSource &style);
    void renderTile(Worker &worker, const TileJob &job, const RenderSettings &settings);

    /// Guarded by jobMutex.
    RenderSettings m_renderSettings;
};
