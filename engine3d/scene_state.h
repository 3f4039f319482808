// The 3D scene state: the 4096 object slots, the local transform stack, the
// camera and frustum, the lights' bookkeeping and the shading state. Its
// drawing goes through the renderer's GL calls into the graphics context's
// back buffer; only the main thread uses it.
#pragma once

#include "engine3d/mesh_object_x.h"
#include "values/dim_array.h"
#include "values/dyn_array.h"

#include <cstdint>

class OpenGLVantrel;
struct Point3;

constexpr int32_t SCENE_SLOT_COUNT = 4096;
constexpr int32_t TRANSFORM_DEPTH = 16;
constexpr int32_t TRANSFORM_ROTATIONS = 16;
constexpr int32_t TRANSFORM_MATRICES = 16;

// A loaded or built object: one mesh, or one mesh per part of a scene with
// the renderer textures the scene's file named.
struct ObjectSlot {
    uint8_t exists = 0;
    uint8_t isScene = 0;
    DynArray<MeshObjectX> meshes;
    DynArray<int32_t> textureIds;

    // Releases the meshes' render data, deletes the scene's renderer
    // textures and leaves no mesh, exists and isScene 0. keepStorage keeps
    // the meshes and both arrays' storage for a build to reuse.
    void empty(bool keepStorage);
};

// Inside when a·x + b·y + c·z + d > 0; (a, b, c) has length 1.
struct FrustumPlane {
    float a, b, c, d;
};

// Degrees about the axis (x, y, z).
struct TransformRotation {
    float angle, x, y, z;
};

// One level of the transform stack: what was given since the entry started,
// folded lazily into current.
struct TransformEntry {
    int32_t pendingCount;
    int32_t rotationCount;
    TransformRotation rotations[TRANSFORM_ROTATIONS];
    float scale[3];
    float translation[3];
    float pending[TRANSFORM_MATRICES][16];  // column order
    float current[16];                      // column order
    int32_t clean;

    // No rotations or matrices, scale 1, translation 0, current the
    // identity, clean.
    void makeIdentity();
};

class Vantrel3D {
public:
    // Every slot empty, entry 0 and the camera all zero until setup3d and
    // setCamera give them their working values; normalsMode 2.
    explicit Vantrel3D(OpenGLVantrel* context);
    // Empties the slots from the last to the first.
    virtual ~Vantrel3D();
    Vantrel3D(const Vantrel3D&) = delete;
    Vantrel3D& operator=(const Vantrel3D&) = delete;

    static bool isSlot(int32_t n) { return n >= 0 && n < SCENE_SLOT_COUNT; }
    // Null outside 0..4095.
    ObjectSlot* slot(int32_t n) { return isSlot(n) ? &slots[n] : nullptr; }

    // Releases the meshes' render data, destroys them and deletes the
    // scene's renderer textures; nothing outside 0..4095.
    void clearSlot(int32_t n);
    void setFrameFlag(uint8_t value);
    void clearDepth();
    // Accepted and ignored.
    void useByteBuffer(const ByteArray& buffer);

    // The transform stack.
    void flattenTransform();
    void applyTransform();
    // Folds the current entry; its matrix, column order.
    const float* currentMatrix();
    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    void rotate(float angle, float x, float y, float z);
    void multMatrix(const float m[16]);
    void pushTransform();
    void popTransform();
    // Depth 0, entry 0 the identity entry.
    void resetTransforms();

    // Camera, projection, frustum and culling.
    void setup3d(float nearPlane, float farPlane, float fov);
    void setUpVector(float x, float y, float z);
    void setCamera(float ex, float ey, float ez, float tx, float ty, float tz);
    void loadLookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz);
    void extractFrustum();
    int sphereVisible(float x, float y, float z, float r) const;
    void setCulling(int8_t mode);

    // Lights, fog and shading.
    void setLight(int32_t id, uint32_t colour, float px, float py, float pz, float dx, float dy, float dz,
                  float cutoff, int32_t debug);
    void setLightAtCamera(int32_t id, uint32_t colour);
    void setFog(uint32_t colour, int32_t exponential, float a, float b);

    // Debug drawing.
    void drawLine3d(const float p[3], const float q[3], uint32_t colour, float width);
    void drawPoint3d(const float p[3], uint32_t colour, float size);

    // Object drawing.
    void drawObject(int32_t n, int32_t a, int32_t b, float factor, uint8_t blend);
    void drawFrameList(MeshObjectX& m, int32_t a, int32_t b, float factor, const DynArray<int32_t>* table);
    void drawMesh(MeshObjectX& m, int32_t a, int32_t b, float factor, uint8_t blend,
                  const DynArray<int32_t>* table);
    void setTextureOffset(float u, float v);
    static void resizeObjectMeshes(DynArray<MeshObjectX>& meshes, int32_t n);

    ObjectSlot slots[SCENE_SLOT_COUNT];
    // Right, left, bottom, top, far, near.
    FrustumPlane frustum[6];
    uint8_t frameFlag;
    int8_t cullMode;
    TransformEntry transforms[TRANSFORM_DEPTH];
    int32_t transformDepth;
    // The modelview read back after the last setup or camera call.
    float cameraMatrix[16];
    float textureOffset[2];
    uint8_t lightMask;
    uint8_t useNormals;
    OpenGLVantrel* context;  // not owned
    uint8_t shadingOn;
    uint8_t shadingMode;
    float up[3];
    float eye[3];
    float target[3];
    float fogStart;
    float fogEnd;
    int32_t normalsMode;

    // Object loading: path already resolved; the scene's folder comes from
    // givenName when it is given (a scene unpacked from the archive lives in
    // a temporary file). 1 when loaded, 0 otherwise.
    int loadObject(const char* path, int32_t n, const char* givenName = nullptr);
    // The slot's first mesh as an object file: 1 written; 0 and a line
    // otherwise (the old file stays).
    int saveObject(const char* path, int32_t n);

    // Mesh building into the slot buildIndex names.
    void meshBegin(int32_t n, int32_t mode);
    void meshAddVertex(float x, float y, float z, float u, float v, uint32_t c);
    void meshNewGroup(int32_t mode);
    void meshEnd();
    void makeCube(int32_t n, float edge);
    void drawAxes(float x, float y, float z);

    // Collision and picking against slot n's frame.
    int collideBox(int32_t n, int32_t frame, const Point3& c, const Point3& a0, const Point3& a1, const Point3& a2);
    int collideSphere(int32_t n, int32_t frame, float r, float x, float y, float z);
    float collideRay(int32_t n, int32_t frame, float ox, float oy, float oz, float dx, float dy, float dz);
    float collideCone(int32_t n, int32_t frame, float ox, float oy, float oz, float ax, float ay, float az,
                      float degrees);
};

// The slot the mesh commands build into; -1 when idle.
extern int32_t buildIndex;

// The one scene state, made by start-up after the network session.
extern Vantrel3D* scene3d;
