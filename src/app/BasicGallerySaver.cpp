/*
 * Only passes the parent on; the saving itself is left to derived classes.
 */
#include "BasicGallerySaver.h"

BasicGallerySaver::BasicGallerySaver(QObject *parent)
    : QObject(parent)
{
}
