// Writes the seed corpus of the theme fuzzer: our built-in theme and the seed
// themes of ThemeFuzzing, one file each.

#include "MFBuiltInRenderTheme.h"
#include "ThemeFuzzing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

bool write(const QDir &directory, const QString &name, const QByteArray &content)
{
    QFile file(directory.filePath(name + QStringLiteral(".xml")));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.mkpath(QStringLiteral(".")))
        return 1;

    MFBuiltInRenderTheme::initResources();
    QFile builtIn(MFBuiltInRenderTheme::fileName());
    if (!builtIn.open(QIODevice::ReadOnly) || !write(directory, QStringLiteral("built-in"), builtIn.readAll()))
        return 1;
    const QMap<QString, QByteArray> seeds = ThemeFuzzing::seedThemes();
    for (auto seed = seeds.cbegin(); seed != seeds.cend(); ++seed) {
        if (!write(directory, seed.key(), seed.value()))
            return 1;
    }
    return 0;
}
