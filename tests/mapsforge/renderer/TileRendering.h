#ifndef TILERENDERING_H
#define TILERENDERING_H

#include "MFBuiltInRenderTheme.h"
#include "MFDatabaseRenderer.h"
#include "MFDisplayModel.h"
#include "MFExternalRenderTheme.h"
#include "MFMapFile.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"
#include "MFTile.h"
#include "QMFGraphicFactory.h"
#include "QMFTileBitmap.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

/** Renders tiles of one map file with the built-in theme, as the tile provider does. */
class TileRendering
{
public:
    /**
     * Tiles of 256 pixels times @p scaleFactor, the theme scaled alike, drawn
     * through @p graphicFactory (the Qt back end when none is given).
     */
    explicit TileRendering(const QString &mapPath, float scaleFactor = 1,
                           const QSharedPointer<MFGraphicFactory> &graphicFactory = {})
        : factory(graphicFactory ? graphicFactory : QSharedPointer<MFGraphicFactory>(new QMFGraphicFactory))
        , displayModel(new MFDisplayModel)
    {
        displayModel->setUserScaleFactor(scaleFactor);
        mapFile.reset(new MFMapFile(new QFile(mapPath), QString()));
        if (!mapFile->openFile())
            mapFile.reset();
        MFBuiltInRenderTheme::initResources();
        themeFuture.reset(new MFRenderThemeFuture(
            factory,
            QSharedPointer<MFXmlRenderTheme>(new MFExternalRenderTheme(new QFile(MFBuiltInRenderTheme::fileName()), nullptr)),
            displayModel));
        renderer.reset(new MFDatabaseRenderer(mapFile, factory, QSharedPointer<MFTileCache>(), true, true));
    }

    bool isValid() const { return mapFile; }
    int tileSize() const { return displayModel->getTileSize(); }

    /** The tile as the tile provider renders it. */
    QSharedPointer<MFTileBitmap> renderBitmap(const MFTile &tile)
    {
        return renderer->executeJob(QSharedPointer<MFRendererJob>(
            new MFRendererJob(tile, mapFile, themeFuture, displayModel, 1.0f, false, false)));
    }

    /** The rendered tile, or a null image when the renderer gave none. */
    QImage render(int tileX, int tileY, int zoomLevel)
    {
        const QSharedPointer<MFTileBitmap> bitmap = renderBitmap(MFTile(tileX, tileY, zoomLevel, tileSize()));
        const auto *qtBitmap = dynamic_cast<const QMFTileBitmap *>(bitmap.data());
        return qtBitmap ? *qtBitmap->getPtrBufferImage() : QImage();
    }

    /** @p columns × @p rows tiles from (@p left, @p top), rendered row by row and stitched. */
    QImage renderBlock(int left, int top, int columns, int rows, int zoomLevel)
    {
        QImage block(columns * tileSize(), rows * tileSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&block);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                painter.drawImage(column * tileSize(), row * tileSize(), render(left + column, top + row, zoomLevel));
        return block;
    }

    /** Makes DejaVu Sans the font of every label, so that images are the same on every machine. */
    static void pinFonts()
    {
        for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    }

    QSharedPointer<MFGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
    QSharedPointer<MFMapFile> mapFile;
    QSharedPointer<MFRenderThemeFuture> themeFuture;
    QSharedPointer<MFDatabaseRenderer> renderer;
};

#endif // TILERENDERING_H
