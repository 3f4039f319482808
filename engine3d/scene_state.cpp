/*
 * Holds the scene state's definitions apart from drawing: the global scene pointer, resetting a
 * transform entry, construction and teardown, and emptying a slot, which releases its meshes'
 * render data and deletes its renderer textures.
 */
#include "engine3d/scene_state.h"

#include "engine3d/matrix4f.h"
#include "renderer/gl.h"

Vantrel3D* scene3d = nullptr;

void TransformEntry::makeIdentity() {
    pendingCount = 0;
    rotationCount = 0;
    for (int axis = 0; axis < 3; ++axis) {
        scale[axis] = 1.0f;
        translation[axis] = 0.0f;
    }
    identity4f(current);
    clean = 1;
}

// Every field the slots leave is value-initialised to zero; setup3d and
// setCamera give the transform stack, the camera and the frustum their
// working values.
Vantrel3D::Vantrel3D(OpenGLVantrel* graphicsContext)
    : frustum(),
      frameFlag(0),
      cullMode(0),
      transforms(),
      transformDepth(0),
      cameraMatrix(),
      textureOffset(),
      lightMask(0),
      useNormals(0),
      context(graphicsContext),
      shadingOn(0),
      shadingMode(0),
      up(),
      eye(),
      target(),
      fogStart(0.0f),
      fogEnd(0.0f),
      normalsMode(2) {}

Vantrel3D::~Vantrel3D() {
    for (int32_t n = SCENE_SLOT_COUNT - 1; n >= 0; --n) clearSlot(n);
}

void ObjectSlot::empty(bool keepStorage) {
    // Render data is released with 0 when storage is kept for a build and with 1 when the slot is
    // cleared for good; every mesh up to count is released before the count drops.
    for (int32_t i = 0; i < meshes.count; ++i) meshes.data[i].releaseRenderData(keepStorage ? 0 : 1);
    if (keepStorage)
        meshes.resetCount();
    else
        meshes.clear();
    exists = 0;
    isScene = 0;
    // Texture ids are stored as int32 and handed to GL reinterpreted as unsigned names; nothing is
    // deleted when the slot holds none.
    if (textureIds.count > 0)
        glDeleteTextures(textureIds.count, reinterpret_cast<const unsigned int*>(textureIds.data));
    if (keepStorage)
        textureIds.resetCount();
    else
        textureIds.clear();
}

void Vantrel3D::clearSlot(int32_t n) {
    if (ObjectSlot* s = slot(n)) s->empty(false);
}

void Vantrel3D::setFrameFlag(uint8_t value) {
    if (frameFlag != value) frameFlag = value;
}

void Vantrel3D::clearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }

void Vantrel3D::useByteBuffer(const ByteArray&) {}
