// libFuzzer target: arbitrary bytes as list replies of the map, overlay and
// style catalogues, searches over what they read, and as folder indexes of
// the Mapsforge server. The readers must never crash, leak or loop, whatever
// the server sends.

#include <GlobalSettings.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <MapsforgeServerBrowser.h>
#include <OverlayInfoDownloader.h>
#include <QtBackgroundDownloader.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Setup
{
    Setup()
    {
        // The settings create their folders in the home folder: a scratch one, not the user's.
        const QByteArray scratch = qgetenv("OMBRELIN_FUZZ_TMP");
        const QByteArray home = scratch.isEmpty() ? QDir::tempPath().toUtf8() + "/ombrelin-fuzz-home" : scratch;
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        // Addresses are built from the own server's; none is fetched.
        qputenv("OMBRELIN_OWN_SERVER", "http://127.0.0.1:9");
        application = new QCoreApplication(argc, argv);
        settings = GlobalSettings::getInstance();
        queue = new QtBackgroundDownloader(nullptr);
    }

    int argc = 1;
    char name[16] = "fuzz_catalogues";
    char *argv[2] = {name, nullptr};
    QCoreApplication *application = nullptr;
    GlobalSettings *settings = nullptr;
    QtBackgroundDownloader *queue = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    {
        MapInfoDownloader maps(setup.settings, setup.queue);
        maps.processDownloadedListInternal(reply);
        maps.searchName(QStringLiteral("a"));
        maps.searchName(QString());
    }
    {
        OverlayInfoDownloader overlays(setup.settings, setup.queue);
        overlays.processDownloadedListInternal(reply);
    }
    {
        MapStyleDownloader styles(setup.settings->defaultMapStylesPath());
        styles.processDownloadedListInternal(reply);
    }
    MapsforgeServerBrowser::parseIndex(reply);
    return 0;
}
