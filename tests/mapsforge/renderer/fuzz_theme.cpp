// libFuzzer entry point over render themes: every input is parsed as a theme
// document lying in a folder of symbols, and a theme that comes out renders a
// small map at two zoom levels, labels and all, as the tile provider would.

#include "InMemoryRenderTheme.h"
#include "MFDatabaseRenderer.h"
#include "MFDisplayModel.h"
#include "MFMapFile.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"
#include "MFTile.h"
#include "QMFGraphicFactory.h"
#include "ThemeFuzzing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    QSharedPointer<MFMapFile> mapFile;
    QSharedPointer<MFGraphicFactory> factory{new QMFGraphicFactory};
    QSharedPointer<MFDisplayModel> displayModel{new MFDisplayModel};

    explicit Fixture(const QString &folderTemplate)
        : folder(folderTemplate)
    {
        const QMap<QString, QByteArray> files = ThemeFuzzing::folderFiles();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            QFile out(folder.filePath(file.key()));
            if (out.open(QIODevice::WriteOnly))
                out.write(file.value());
        }
        const QString mapPath = folder.filePath(QStringLiteral("small.map"));
        MapFixture::writeFile(ThemeFuzzing::smallMap(), mapPath);
        mapFile.reset(new MFMapFile(new QFile(mapPath), QString()));
        mapFile->openFile();
    }
};

Fixture *fixture = nullptr;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(discardMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is measured and drawn: that needs the application object, for the whole run.
    new QGuiApplication(*argc, *argv);
    // The script gives a private folder in memory and removes it afterwards.
    const QString base = qEnvironmentVariable("OMBRELIN_FUZZ_TMP", QDir::tempPath());
    fixture = new Fixture(base + QStringLiteral("/theme-XXXXXX"));
    // libFuzzer ends by exit(): the folder goes with the fixture.
    std::atexit([] { delete fixture; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QSharedPointer<MFXmlRenderTheme> source(new InMemoryRenderTheme(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), nullptr, fixture->folder.path()));
    const QSharedPointer<MFRenderThemeFuture> future(
        new MFRenderThemeFuture(fixture->factory, source, fixture->displayModel));
    if (!future->get())
        return 0;
    MFDatabaseRenderer renderer(fixture->mapFile, fixture->factory, QSharedPointer<MFTileCache>(), true, true);
    for (const int zoomLevel : {14, 16}) {
        int tileX = 0;
        int tileY = 0;
        ThemeFuzzing::tileAt(zoomLevel, &tileX, &tileY);
        renderer.executeJob(QSharedPointer<MFRendererJob>(
            new MFRendererJob(MFTile(tileX, tileY, zoomLevel, 256), fixture->mapFile, future, fixture->displayModel,
                              1.0f, false, false)));
    }
    return 0;
}
