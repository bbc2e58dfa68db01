#pragma once

#include "AbstractTileProviderThread.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVector>

class HillshadeSRTMProvider;
class MFBoundingBox;

/**
 * The tile provider thread of hillshade maps: its worker makes sure the SRTM
 * height files under a tile are there, keeps a few of them in memory, samples
 * a grid of heights over the tile and answers with the shaded tile as PNG
 * (HillshadeTileMaker). Every map gives the same tiles; maps and styles are
 * taken over and ignored.
 *
 * Tiles at or below the zoom limit, and tiles whose height files are
 * missing or cannot be read, are answered without data. Missing files are
 * downloaded when the option is on; the worker then answers the jobs still
 * queued and leaves its loop until the next job, switch or reset starts it
 * again.
 *
 * The tile size, filter factor, zoom limit and folder are copies of the
 * settings, taken on the GUI thread and kept current by the settings' change
 * signals; the worker reads no settings object.
 */
class HillshaderProviderThread : public AbstractTileProviderThread
{
    Q_OBJECT

public:
    /// Height files kept in memory from one tile to the next.
    static constexpr int heightFileCacheSize = 4;

    explicit HillshaderProviderThread(GlobalSettings *settings, QObject *parent = nullptr);
    ~HillshaderProviderThread() override;

protected:
    void run() override;

private:
    /// The settings the worker uses, guarded by jobMutex.
    struct ShadeSettings
    {
        int tileSize = 256;
        int filterFactor = 32;
        int zoomLimit = 6;
    };
    enum class Outcome { Answered, FilesMissing };

    ShadeSettings shadeSettings() const;
    Outcome serve(const TileJob &job, const ShadeSettings &settings);
    /// Reads the files of @p names that are not in memory; false at the first that cannot be read.
    bool loadHeightFiles(const QStringList &names);
    /**
     * The (@p size)² heights over @p box from the files of @p names in
     * memory; false with a warning when a file's bytes are missing.
     */
    bool sampleHeights(const MFBoundingBox &box, const QStringList &names, int size, QVector<float> &heights) const;
    /// Keeps at most heightFileCacheSize files in memory.
    void trimHeightFiles();

    /// Lives on the GUI thread; its file checks guard themselves.
    HillshadeSRTMProvider *m_provider = nullptr;
    /// Tile name → whole height file; the worker's only.
    QHash<QString, QByteArray> m_heightFiles;
    ShadeSettings m_shadeSettings;
};
