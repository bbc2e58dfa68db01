#pragma once

#include "Map3DMesh.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuickFramebufferObject>
#include <QVector3D>

#include <memory>

class QOpenGLTexture;

/**
 * Draws the 3D view of a Map3DObject into the item's framebuffer on the Qt
 * Quick render thread: the mesh, lit from above, textured with the map image
 * where the image lies and grey elsewhere, seen by a perspective camera that
 * the item's pointer, wheel and key input turn and move.
 *
 * synchronize() copies the item's state while the GUI thread is blocked;
 * render() then works on its own copies. Before the first mesh nothing is
 * drawn; without a map image the whole mesh is grey.
 */
class Map3DObjectInFboRenderer : public QQuickFramebufferObject::Renderer, protected QOpenGLFunctions
{
public:
    Map3DObjectInFboRenderer();
    ~Map3DObjectInFboRenderer() override;

    void render() override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void synchronize(QQuickFramebufferObject *item) override;

    /**
     * The texture image for @p image: with @p powerOfTwo scaled to a square
     * of 1024 pixels, or 2048 when its larger side exceeds 1024.
     */
    static QImage textureImage(const QImage &image, bool powerOfTwo);

private:
    void initialize();
    void makeTexture(const QImage &image);

    double viewportWidth = 10;
    double viewportHeight = 10;
    float modelTilt = 0;
    float pressX = 0;
    float pressY = 0;
    float currentX = 0;
    float currentY = 0;
    qint16 moveSteps = 0;
    QVector3D cameraPosition;
    float horizontalAngle;
    float verticalAngle = 0;
    /// The grid size the mesh was built with, which places the camera.
    int gridSize = 100;
    Map3DMesh mesh;

    QOpenGLShaderProgram program;
    int vertexLocation = -1;
    int normalLocation = -1;
    int texCoordLocation = -1;
    int matrixLocation = -1;
    int texturedLocation = -1;
    std::unique_ptr<QOpenGLTexture> texture;
};
