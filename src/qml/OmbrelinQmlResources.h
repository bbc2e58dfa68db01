#pragma once

/// Makes the interface's QML files and its icon font available under
/// "qrc:/qml/" and "qrc:///fonts/" (the resources live in a static library,
/// so they are registered explicitly).
void initOmbrelinQmlResources();
