#ifndef THEMEFIXTURES_H
#define THEMEFIXTURES_H

#include "MFBoundingBox.h"
#include "MFDisplayModel.h"
#include "MFMapDataStore.h"
#include "MFMapReadResult.h"
#include "MFPointOfInterest.h"
#include "MFPolylineContainer.h"
#include "MFRenderContext.h"
#include "MFRendererJob.h"
#include "MFTile.h"
#include "InMemoryRenderTheme.h"
#include "MFXmlRenderThemeMenuCallback.h"

#include <QXmlStreamReader>

/** The folder of the instruction tests' symbols, against which their themes resolve sources. */
const QString TEST_DATA_DIR = QStringLiteral(OMBRELIN_TEST_DATA_DIR);

/** A menu callback that returns a fixed category set and keeps the menu it was given. */
class FixedMenuCallback : public MFXmlRenderThemeMenuCallback
{
public:
    explicit FixedMenuCallback(const QSet<QString> &categories)
        : categories(categories)
    {
    }
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override
    {
        menu = styleMenu;
        return categories;
    }

    QSet<QString> categories;
    QSharedPointer<MFXmlRenderThemeStyleMenu> menu;
};

/** A reader standing on the first start element of @p xml. */
class ElementReader
{
public:
    explicit ElementReader(const QString &xml)
        : reader(xml)
    {
        while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        }
    }
    const QXmlStreamReader *operator->() const { return &reader; }
    const QXmlStreamReader *get() const { return &reader; }

private:
    QXmlStreamReader reader;
};

/** A map data store without data; render jobs need one. */
class EmptyMapDataStore : public MFMapDataStore
{
public:
    MFBoundingBox boundingBox() override { return MFBoundingBox(); }
    void close() override {}
    qint64 getDataTimestamp(const MFTile &) override { return 0; }
    QSharedPointer<MFMapReadResult> readMapData(const MFTile &) override
    {
        return QSharedPointer<MFMapReadResult>(new MFMapReadResult);
    }
    QSharedPointer<MFMapReadResult> readPoiData(const MFTile &) override
    {
        return QSharedPointer<MFMapReadResult>(new MFMapReadResult);
    }
    MFLatLong startPosition() override { return MFLatLong(); }
    int startZoomLevel() override { return 0; }
    bool supportsTile(const MFTile &) override { return true; }
};

/** A job for the 256-pixel tile (1, 1) at @p zoomLevel with @p renderThemeFuture and @p textScale. */
inline QSharedPointer<MFRendererJob>
jobAtZoom(int zoomLevel, const QSharedPointer<MFRenderThemeFuture> &renderThemeFuture = {}, float textScale = 1.0f)
{
    return QSharedPointer<MFRendererJob>(new MFRendererJob(
            MFTile(1, 1, zoomLevel, 256), QSharedPointer<MFMapDataStore>(new EmptyMapDataStore), renderThemeFuture,
            QSharedPointer<MFDisplayModel>(new MFDisplayModel), textScale, false, false));
}

/** A render context (record only) whose job renders a 256-pixel tile at @p zoomLevel. */
inline QSharedPointer<MFRenderContext> contextAtZoom(int zoomLevel)
{
    QSharedPointer<MFRenderContext> renderContext(new MFRenderContext);
    renderContext->rendererJob = jobAtZoom(zoomLevel);
    return renderContext;
}

/** A way of three points on the tile (1, 1) at @p zoomLevel, closed when asked. */
inline QSharedPointer<MFPolylineContainer> wayAtZoom(int zoomLevel, const QList<MFTag> &tags, bool closed = false)
{
    const MFTile tile(1, 1, zoomLevel, 256);
    QVector<MFPoint> points{MFPoint(300, 300), MFPoint(400, 300), MFPoint(400, 400)};
    if (closed)
        points.append(points.first());
    return QSharedPointer<MFPolylineContainer>(new MFPolylineContainer(points, tile, tile, tags));
}

/** A point of interest with @p tags. */
inline QSharedPointer<MFPointOfInterest> poi(const QList<MFTag> &tags)
{
    return QSharedPointer<MFPointOfInterest>(new MFPointOfInterest(0, tags, MFLatLong(48.0, 11.0)));
}

/** "k=v;k2=v2" as tags. */
inline QList<MFTag> tags(const QString &text)
{
    QList<MFTag> result;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result.append(MFTag(pair));
    return result;
}

#endif // THEMEFIXTURES_H
