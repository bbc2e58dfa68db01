/*
 * Draws a mesh with a single shader program on the render thread. synchronize() takes the pending
 * input, the mesh and the map image from the item; render() turns the angles and steps into a
 * camera and issues one indexed draw call. OpenGL objects are made late, as they need a current
 * context: the texture once an image exists, the program at the first draw that has a mesh. The
 * view angles and camera position live here and add up from frame to frame, while step counts are
 * used once and reset.
 */
#include "Map3DObjectInFboRenderer.h"

#include "Map3DObject.h"

#include <GlobalSettings.h>

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QOpenGLFramebufferObject>
#include <QOpenGLTexture>
#include <QtMath>

#include <cmath>

namespace {

// No #version: the sampler uniform "texture" clashes with the built-in
// function of GLSL 1.30 and later. Qt defines the precision qualifiers away on
// desktop OpenGL.
const char *const vertexShaderSource =
    "attribute highp vec4 vertex;\n"
    "attribute mediump vec3 normal;\n"
    "attribute mediump vec4 texCoord;\n"
    "uniform highp mat4 matrix;\n"
    "varying mediump vec4 texc;\n"
    "varying mediump float lightAngle;\n"
    "void main(void)\n"
    "{\n"
    "    texc = texCoord;\n"
    "    lightAngle = max(0.0, dot(normal, normalize(vec3(0.0, -1.0, 0.0))));\n"
    "    gl_Position = matrix * vertex;\n"
    "}\n";

// Without a map texture ("textured" 0) the whole mesh is grey.
const char *const fragmentShaderSource =
    "uniform sampler2D texture;\n"
    "uniform mediump float textured;\n"
    "varying mediump vec4 texc;\n"
    "varying mediump float lightAngle;\n"
    "void main(void)\n"
    "{\n"
    "    mediump vec3 base = vec3(0.6, 0.6, 0.6);\n"
    "    if (textured > 0.5 && texc.x >= 0.0 && texc.y >= 0.0)\n"
    "        base = texture2D(texture, texc.xy).rgb;\n"
    "    gl_FragColor = vec4(clamp(base * 0.2 + base * 0.8 * lightAngle, 0.0, 1.0), 1.0);\n"
    "}\n";

// Factor from degrees to radians. The input steps are in degrees; horizontalAngle and
// verticalAngle are kept in radians.
constexpr float degree = float(M_PI / 180);

} // namespace

// With a horizontal angle of pi and a vertical angle of 0, the first view direction is (0, 0, -1).
Map3DObjectInFboRenderer::Map3DObjectInFboRenderer()
    : horizontalAngle(float(M_PI))
{
}

// Defined here because the header only forward-declares QOpenGLTexture, and the unique_ptr needs
// the complete type to delete it.
Map3DObjectInFboRenderer::~Map3DObjectInFboRenderer() = default;

// render() relies on the depth attachment for its depth test. The caller takes ownership of the
// returned object.
QOpenGLFramebufferObject *Map3DObjectInFboRenderer::createFramebufferObject(const QSize &size)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(4);
    return new QOpenGLFramebufferObject(size, format);
}

QImage Map3DObjectInFboRenderer::textureImage(const QImage &image, bool powerOfTwo)
{
    // A null image passes through unscaled, so that synchronize() can recognise it and try again
    // on a later call.
    if (!powerOfTwo || image.isNull())
        return image;
    // A 1500x900 image becomes 2048x2048, and a 3000x2000 one shrinks to the same size. The
    // distortion does not shift the map, since texture coordinates are fractions of the image.
    const int side = std::max(image.width(), image.height()) <= 1024 ? 1024 : 2048;
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void Map3DObjectInFboRenderer::synchronize(QQuickFramebufferObject *item)
{
    auto *map = static_cast<Map3DObject *>(item);
    const GlobalSettings *settings = GlobalSettings::getInstance();
    QMutexLocker locker(&map->m_mutex);

    modelTilt = map->modelTilt;
    viewportWidth = map->width();
    viewportHeight = map->height();
    pressX = map->pressX;
    pressY = map->pressY;
    currentX = map->currentX;
    currentY = map->currentY;

    // The cast drops any fraction. The item's counter is then cleared so that the same wheel
    // movement is not applied again.
    moveSteps = qint16(map->wheelSteps * settings->map3dMoveSpeedFactor());
    map->wheelSteps = 0;

    // While the pointer is held away from its press point the view keeps turning.
    const double lookSpeed = settings->map3dLookSpeedFactor();
    // A negative pressX means that no press is active. The size checks prevent a division by zero.
    if (pressX >= 0 && viewportWidth > 0 && viewportHeight > 0) {
        // Each call turns by a share of the look speed: with a width of 800, a speed of 2 and the
        // pointer 400 to the left of the press point, 400 / (800 / 2) gives 1 degree.
        horizontalAngle -= float((pressX - currentX) / (viewportWidth / lookSpeed)) * degree;
        verticalAngle += float((pressY - currentY) / (viewportHeight / lookSpeed)) * degree;
    }
    if (map->horizontalAngleSteps != 0) {
        horizontalAngle += map->horizontalAngleSteps * degree;
        map->horizontalAngleSteps = 0;
    }
    if (map->verticalAngleSteps != 0) {
        verticalAngle += map->verticalAngleSteps * degree;
        map->verticalAngleSteps = 0;
    }

    // An empty mesh in the item leaves the previous copy in use. Mesh and grid size are replaced
    // together because they belong to each other.
    if (!map->m_mesh.vertices.isEmpty()) {
        mesh = map->m_mesh;
        gridSize = map->m_meshGridSize;
    }

    // The first usable image is uploaded and then kept; while there is none, each call looks
    // again.
    if (!texture) {
        const QImage image = textureImage(map->m_mapImage.value<QImage>(), settings->notPower2TextureFix());
        if (!image.isNull())
            makeTexture(image);
    }
}

void Map3DObjectInFboRenderer::makeTexture(const QImage &image)
{
    texture = std::make_unique<QOpenGLTexture>(image, QOpenGLTexture::GenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::Linear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    // Clamping keeps linear filtering at one border from blending in pixels of the opposite
    // border.
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
}

void Map3DObjectInFboRenderer::initialize()
{
    initializeOpenGLFunctions();
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShaderSource);
    program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShaderSource);
    program.link();
    vertexLocation = program.attributeLocation("vertex");
    normalLocation = program.attributeLocation("normal");
    texCoordLocation = program.attributeLocation("texCoord");
    matrixLocation = program.uniformLocation("matrix");
    texturedLocation = program.uniformLocation("textured");
    // Runs after synchronize() has copied a mesh, so the grid size is that mesh's own. A size of
    // 100 puts the camera at (50, -1, 50); later meshes do not move it.
    cameraPosition = QVector3D(float(gridSize / 2), -1, float(gridSize / 2));
}

void Map3DObjectInFboRenderer::render()
{
    if (mesh.vertices.isEmpty())
        return;
    if (vertexLocation == -1)
        initialize();

    glViewport(0, 0, int(viewportWidth), int(viewportHeight));
    // glClear() leaves the depth buffer untouched while depth writes are off, so they are enabled
    // first.
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.5f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CCW);
    // Front faces are the culled ones: only triangles that appear clockwise on screen are drawn.
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);

    const float h = horizontalAngle;
    const float v = verticalAngle;
    const QVector3D direction(std::cos(v) * std::sin(h), std::sin(v), std::cos(v) * std::cos(h));
    // A horizontal vector about a quarter turn from the direction. For the starting angles it is
    // (1, 0, 0), and the cross product gives (0, 1, 0) as up. Deriving up this way keeps it from
    // becoming parallel to the direction when looking straight up or down.
    const QVector3D right(std::sin(h - 1.57f), 0, std::cos(h - 1.57f));
    const QVector3D up = QVector3D::crossProduct(right, direction);
    if (moveSteps != 0) {
        cameraPosition += direction * moveSteps;
        moveSteps = 0;
    }

    // The last call acts on a vertex first: shift by (0, 10, 0.5), tilt about the x axis, then
    // shift by (-0.5, 0, -0.5).
    QMatrix4x4 model;
    model.translate(-0.5f, 0, -0.5f);
    model.rotate(modelTilt, 1, 0, 0);
    model.translate(0, 10, 0.5f);
    QMatrix4x4 view;
    view.lookAt(cameraPosition, cameraPosition + direction, up);
    QMatrix4x4 projection;
    projection.perspective(30, float(viewportWidth / viewportHeight), 0.1f, 150);

    program.bind();
    program.setUniformValue("texture", 0);
    program.setUniformValue(matrixLocation, projection * view * model);
    program.setUniformValue(texturedLocation, texture ? 1.0f : 0.0f);
    program.enableAttributeArray(vertexLocation);
    program.enableAttributeArray(normalLocation);
    program.enableAttributeArray(texCoordLocation);
    // These are pointers into the mesh's own memory, read only by glDrawElements(), so the mesh
    // must not change before that call.
    program.setAttributeArray(vertexLocation, mesh.vertices.constData());
    program.setAttributeArray(normalLocation, mesh.normals.constData());
    program.setAttributeArray(texCoordLocation, mesh.textureCoordinates.constData());
    if (texture)
        texture->bind(0);
    glDrawElements(GL_TRIANGLE_STRIP, mesh.indices.size(), GL_UNSIGNED_INT, mesh.indices.constData());
    if (texture)
        texture->release(0);

    // The Qt Quick scene graph draws with the same context, so the state enabled here is switched
    // off again.
    program.disableAttributeArray(vertexLocation);
    program.disableAttributeArray(normalLocation);
    program.disableAttributeArray(texCoordLocation);
    program.release();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}
