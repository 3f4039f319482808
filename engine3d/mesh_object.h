// The mesh: animation frames of quantised vertices with the colour and
// texture-coordinate tables they share, and the operations on it that do not
// draw: emptying, copying, packing float streams, recomputing normals, and
// reading and writing the 3D object file.
#pragma once

#include "engine3d/mesh_records.h"

#include <cstdint>

class MeshObject {
public:
    MeshObject() = default;
    MeshObject(const MeshObject& other) { assign(other); }
    MeshObject& operator=(const MeshObject& other) { return assign(other); }
    // Not virtual: meshes are destroyed as the class they were made as.
    ~MeshObject();

    // Deletes the display lists; empties every array. With freeAll the
    // storage and the frames go too, else the frames keep their storage.
    void clear(bool freeAll);
    // A copy of other's frames and tables. Display lists are never shared:
    // this mesh's own lists are deleted and it names none until compiled
    // again (compiled 0).
    MeshObject& assign(const MeshObject& other);
    // Quantises every frame's polygon stream into its packed list and fills
    // texU/texV from frame 0; the streams are left empty.
    void packFrames();
    // Recomputes packed normals (while normalsValid is 0) and tangents
    // (while tangentsValid is 0 and frame 0's first entry has none) from the
    // faces, then compiles. Each is recomputed at most once until the next
    // packFrames or clear, whatever table row the result lands on.
    void computeNormals(bool wantNormals, bool weldByPosition, bool wantTangents);
    virtual void compile() {}

    // The 3D object file: 1 when read, 0 otherwise (the mesh then empty).
    int load(const char* path, bool expand);
    // The binary form, replacing the file only when it was written whole: 1
    // when written, 0 otherwise.
    int save(const char* path) const;

    DynArray<FrameGroup> frames;
    DynArray<RenderVertex> workTriangles;
    DynArray<float> texU;
    DynArray<float> texV;
    DynArray<uint32_t> colours;
    int32_t normalsValid = 0;
    DynArray<int32_t> displayLists;
    // Set by a compile, cleared whenever the triangle lists or display lists
    // no longer follow packed (clear, assign, packFrames): drawing compiles
    // only while it is 0.
    uint8_t compiled = 0;
    // Set once computeNormals has computed tangents; cleared with the packed
    // data it describes.
    int32_t tangentsValid = 0;

protected:
    // Deletes every list named in displayLists and empties it.
    void deleteDisplayLists();
};

// The colourIndex a colour value gets in a colour table: its first position,
// else a new entry while the table has room for 8-bit indices, else the
// nearest colour that is not a marker.
uint8_t colourTableIndex(DynArray<uint32_t>& colours, uint32_t value);
