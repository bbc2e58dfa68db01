#ifndef THEMEFUZZING_H
#define THEMEFUZZING_H

#include "MapFixtureWriter.h"

#include <QByteArray>
#include <QMap>
#include <QString>

/**
 * What the theme fuzzer renders with: a small map with an element of every
 * kind the built-in theme draws, and a theme folder with symbols (one of them
 * naming a file outside the folder), shared by the fuzz target and the writer
 * of its seed corpus.
 */
namespace ThemeFuzzing {

/** A few streets, areas and points of interest around one zoom-16 tile. */
MapFixture::MapDescription smallMap();

/** The tile of smallMap() rendered at @p zoomLevel: the one around its centre. */
void tileAt(int zoomLevel, int *tileX, int *tileY);

/** The files of the theme folder: names and contents. */
QMap<QString, QByteArray> folderFiles();

/** Seed themes: every instruction and attribute, the style menu, and the hostile forms the engine refuses. */
QMap<QString, QByteArray> seedThemes();

} // namespace ThemeFuzzing

#endif // THEMEFUZZING_H
