#include "OmbrelinQmlResources.h"

#include <QtGlobal>

void initOmbrelinQmlResources()
{
    Q_INIT_RESOURCE(qml);
}
