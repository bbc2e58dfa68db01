/*
 * Registers two compiled-in resource collections, which must precede their first use.
 */
#include "OmbrelinQmlResources.h"

#include <QtGlobal>

void initOmbrelinQmlResources()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(fontawesome);
}
