// Writes the seed corpus of the theme fuzzer: our built-in theme and the seed
// themes of ThemeFuzzing, one file each.

#include "MFBuiltInRenderTheme.h"
#include "ThemeFuzzing.h"

#include <QDir>
#include <QFile>

namespace {

bool write(const QDir &directory, const QString &name, const QByteArray &content)
{
    QFile file(directory.filePath(name + QStringLiteral(".xml")));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

int main(int argc, char *argv[])
{
    return MapFixture::writeToFolder(argc, argv, [](const QDir &directory) {
        MFBuiltInRenderTheme::initResources();
        QFile builtIn(MFBuiltInRenderTheme::fileName());
        if (!builtIn.open(QIODevice::ReadOnly) || !write(directory, QStringLiteral("built-in"), builtIn.readAll()))
            return false;
        const QMap<QString, QByteArray> seeds = ThemeFuzzing::seedThemes();
        for (auto seed = seeds.cbegin(); seed != seeds.cend(); ++seed) {
            if (!write(directory, seed.key(), seed.value()))
                return false;
        }
        return true;
    });
}
