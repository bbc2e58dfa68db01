#pragma once

/// Makes the interface's QML files available under "qrc:/qml/" (the
/// resources live in a static library, so they are registered explicitly).
void initOmbrelinQmlResources();
