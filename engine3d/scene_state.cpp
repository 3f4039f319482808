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

void Vantrel3D::clearSlot(int32_t n) {
    ObjectSlot* s = slot(n);
    if (s == nullptr) return;
    for (int32_t i = 0; i < s->meshes.count; ++i) s->meshes.data[i].releaseRenderData(1);
    s->meshes.clear();
    s->exists = 0;
    s->isScene = 0;
    if (s->textureIds.count > 0)
        glDeleteTextures(s->textureIds.count, reinterpret_cast<const unsigned int*>(s->textureIds.data));
    s->textureIds.clear();
}

void Vantrel3D::setFrameFlag(uint8_t value) {
    if (frameFlag != value) frameFlag = value;
}

void Vantrel3D::clearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }

void Vantrel3D::useByteBuffer(const ByteArray&) {}
