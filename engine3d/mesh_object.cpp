/*
 * Holds the mesh operations that need no drawing: the installed display-list hooks, copying frames
 * and meshes, emptying a mesh, and placing colours in the 8-bit colour table. The hooks live in
 * one file-wide pointer that deleteDisplayLists reads, so every mesh deletes its lists through
 * whatever hooks were set last. Copying and clearing both reset compiled and delete the display
 * lists, so the next draw compiles afresh. clear also zeroes both validity flags, so
 * computeNormals works again.
 */
#include "engine3d/mesh_object.h"

#include "engine3d/mesh_display_lists.h"

namespace {

// Null until setMeshDisplayListOps is called; while it is null no list is made or deleted.
const MeshDisplayListOps* installedOps = nullptr;

// Colour indices are bytes: the table never grows past what they reach.
constexpr int32_t COLOUR_TABLE_LIMIT = 256;

// Squared distance over the low three bytes, with the top byte ignored: 0x0A0000 against 0x070000
// gives 3 * 3 = 9. The most it can reach is 3 * 255 * 255, well inside int32.
int32_t channelDistance(uint32_t a, uint32_t b) {
    int32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t d = int32_t((a >> shift) & 0xFFu) - int32_t((b >> shift) & 0xFFu);
        sum += d * d;
    }
    return sum;
}

}  // namespace

void setMeshDisplayListOps(const MeshDisplayListOps* ops) { installedOps = ops; }
const MeshDisplayListOps* meshDisplayListOps() { return installedOps; }

namespace {

// DynArray::assign reserves a first block even for an empty source; a frame
// copies its empty arrays without one.
template <typename T>
void copyEntries(DynArray<T>& to, const DynArray<T>& from) {
    if (from.count == 0)
        to.resetCount();
    else
        to.assign(from);
}

}  // namespace

FrameGroup& FrameGroup::assign(const FrameGroup& other) {
    // Self-assignment returns at once; radius and centre stay, and operator= copies them
    // afterwards.
    if (&other == this) return *this;
    copyEntries(polygonStream, other.polygonStream);
    copyEntries(triangles, other.triangles);
    copyEntries(packed, other.packed);
    for (int axis = 0; axis < 3; ++axis) {
        offset[axis] = other.offset[axis];
        scale[axis] = other.scale[axis];
    }
    return *this;
}

FrameGroup& FrameGroup::operator=(const FrameGroup& other) {
    if (&other == this) return *this;
    assign(other);
    radius = other.radius;
    for (int axis = 0; axis < 3; ++axis) centre[axis] = other.centre[axis];
    return *this;
}

// Reserving count + 1 first makes the slot at count writable; resetCount keeps whatever storage
// that slot held before.
FrameGroup& addEmptyFrame(DynArray<FrameGroup>& frames) {
    frames.reserve(frames.count + 1);
    FrameGroup& frame = frames.data[frames.count++];
    frame.polygonStream.resetCount();
    frame.triangles.resetCount();
    frame.packed.resetCount();
    for (int axis = 0; axis < 3; ++axis) {
        frame.offset[axis] = 0.0f;
        frame.scale[axis] = 1.0f;
        frame.centre[axis] = 0.0f;
    }
    frame.radius = 0.0f;
    return frame;
}

void renderVertexArrayReserve(DynArray<RenderVertex>& array, int32_t n) { array.reserve(n); }
void floatArrayReserve(DynArray<float>& array, int32_t n) { array.reserve(n); }
void floatArrayReserve(DynArray<uint32_t>& array, int32_t n) { array.reserve(n); }
void floatArrayReserve(DynArray<int32_t>& array, int32_t n) { array.reserve(n); }

uint8_t colourTableIndex(DynArray<uint32_t>& colours, uint32_t value) {
    // Only the first 256 entries can be named by a byte.
    const int32_t usable = colours.count < COLOUR_TABLE_LIMIT ? colours.count : COLOUR_TABLE_LIMIT;
    for (int32_t i = 0; i < usable; ++i)
        if (colours.data[i] == value) return uint8_t(i);
    if (colours.count < COLOUR_TABLE_LIMIT) {
        colours.add(value);
        return uint8_t(colours.count - 1);
    }
    // A full table. A wrapped index could name a marker and turn a vertex
    // into a group start, so a colour takes the nearest colour entry and a
    // marker the first marker entry (one is always there: every stream
    // starts with one).
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t i = 0; i < COLOUR_TABLE_LIMIT; ++i) {
        uint32_t entry = colours.data[i];
        if (isStreamVertex(value)) {
            if (!isStreamVertex(entry)) continue;
            int32_t d = channelDistance(entry, value);
            // Strict less: of equally near colours, the lowest index wins.
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        } else if (isGroupMarker(entry) || entry == UNCOLOURED_VERTEX) {
            best = i;
            break;
        }
    }
    // With no match the index is 0.
    return uint8_t(best < 0 ? 0 : best);
}

MeshObject::~MeshObject() { clear(true); }

void MeshObject::deleteDisplayLists() {
    // Without a deleteList hook the names are only dropped.
    if (installedOps != nullptr && installedOps->deleteList != nullptr)
        for (int32_t i = 0; i < displayLists.count; ++i) installedOps->deleteList(displayLists.data[i]);
    displayLists.clear();
}

void MeshObject::clear(bool freeAll) {
    deleteDisplayLists();
    if (freeAll) {
        texU.clear();
        texV.clear();
        colours.clear();
        workTriangles.clear();
        frames.clear();  // destroys every frame with its arrays
    } else {
        texU.resetCount();
        texV.resetCount();
        colours.resetCount();
        workTriangles.resetCount();
        for (int32_t i = 0; i < frames.count; ++i) {
            frames.data[i].polygonStream.resetCount();
            frames.data[i].packed.resetCount();
            frames.data[i].triangles.resetCount();
        }
        frames.resetCount();
    }
    // Zeroing the flags lets computeNormals work again and makes the next draw compile.
    normalsValid = 0;
    tangentsValid = 0;
    compiled = 0;
}

MeshObject& MeshObject::assign(const MeshObject& other) {
    if (&other == this) return *this;
    // Reserve before writing past this mesh's count; frames above other's count keep their data
    // but fall outside the count.
    frames.reserve(other.frames.count);
    // Frames past the count may hold storage from before; assign reuses it.
    for (int32_t i = 0; i < other.frames.count; ++i) frames.data[i].assign(other.frames.data[i]);
    frames.count = other.frames.count;
    workTriangles.assign(other.workTriangles);
    texU.assign(other.texU);
    texV.assign(other.texV);
    colours.assign(other.colours);
    // The flags travel with the copied packed data, so computeNormals does not redo them.
    normalsValid = other.normalsValid;
    tangentsValid = other.tangentsValid;
    deleteDisplayLists();
    compiled = 0;
    return *this;
}
