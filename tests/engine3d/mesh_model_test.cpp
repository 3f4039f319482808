// The normal table, colour packing, packing streams into frames, the
// triangle lists compile makes, and emptying and copying meshes.
#include "engine3d/normal_table.h"
#include "engine3d/vertex_colour.h"
#include "tests/engine3d/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glob.h>
#include <iterator>
#include <string>

namespace {

// Collects the paths POSIX glob finds for a pattern, in the sorted order glob gives by default. A
// pattern that matches nothing or fails gives an empty vector, and globfree runs in both cases.
std::vector<std::string> filesMatching(const char* pattern) {
    std::vector<std::string> paths;
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i) paths.push_back(found.gl_pathv[i]);
    globfree(&found);
    return paths;
}

// The same 162 normals ship as a data table inside two Debian libraries
// (installed by scripts/setup.sh): find row 0's twelve bytes there and
// compare the whole table.
TEST(NormalTable, MatchesTheCopiesInsideTwoDebianLibraries) {
    // The trailing * lets any later minor version of each library match; only the first path found
    // is read.
    const char* patterns[] = {"/usr/lib/*/libassimp.so.5*", "/usr/lib/*/libIrrlicht.so.1.8*"};
    const auto* ours = reinterpret_cast<const char*>(NORMAL_TABLE);
    // Row 0 is three floats, so its twelve bytes are the key for finding where the table starts
    // inside each library image.
    const std::string row0(ours, 12);
    for (const char* pattern : patterns) {
        std::vector<std::string> paths = filesMatching(pattern);
        ASSERT_FALSE(paths.empty()) << "no library matches " << pattern;
        std::ifstream in(paths[0], std::ios::binary);
        const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = image.find(row0);
        ASSERT_NE(at, std::string::npos) << "row 0 not in " << paths[0];
        // Guards the compare below: the whole table must fit between the match and the end of the
        // image.
        ASSERT_LE(at + sizeof NORMAL_TABLE, image.size());
        // 1944 bytes is 162 rows of three 4-byte floats.
        EXPECT_EQ(sizeof NORMAL_TABLE, 1944u);
        EXPECT_EQ(image.compare(at, sizeof NORMAL_TABLE, ours, sizeof NORMAL_TABLE), 0) << paths[0];
    }
}

TEST(NormalTable, NearestRow) {
    struct Case {
        float n[3];
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 1}, 5, "a row itself"},
        {{-0.525731f, 0, -0.850651f}, 80, "a row itself"},
        {{0, 0, 5}, 5, "normalised first"},
        {{-2 * 0.688191f, -2 * 0.587785f, -2 * 0.425325f}, 161, "the last row, scaled"},
        {{3, 0, 0}, 52, "+x"},
        {{0, -1, 0}, 104, "-y"},
        {{0.3f, 0.0f, 0.95f}, 12, "near a row"},
        {{0, 0, 0}, 0, "every distance 0: the first row stops the scan"},
        // Too short to normalise: every row with x = 0 is at the same
        // distance, and the later row wins.
        {{1e-4f, 0, 0}, 137, "a tie goes to the later row"},
    };
    // The cases fix the scan's tie rules. A zero distance ends the scan at once, so the zero
    // vector keeps row 0, while equal nonzero distances let a later row replace an earlier one, as
    // with the vector too short to normalise.
    for (const Case& c : cases) EXPECT_EQ(nearestTableNormal(c.n), c.expected) << c.why;
}

TEST(NormalTable, IndicesPastTheTableReadRowZero) {
    // Any index from 162 up, as a byte index can hold, reads row 0 rather than past the table; 161
    // is the last real row.
    EXPECT_EQ(tableNormal(161), NORMAL_TABLE[161]);
    EXPECT_EQ(tableNormal(162), NORMAL_TABLE[0]);
    EXPECT_EQ(tableNormal(255), NORMAL_TABLE[0]);
}

// Worked case: 0x00804020 has low byte 0x20 = 32, so r = 32/255, with green 64 and blue 128. Each
// channel is multiplied by 253/255 and truncated: 32 gives 31.75, so 0x1F; 64 gives 63.5, so 0x3F;
// 128 gives 126.98, so 0x7E. Values from 0xFFFFFFFC up, markers included, pass through unchanged
// with white floats, and 0xFFFFFFFB is the last value packed as a colour.
TEST(VertexColours, PackWithFactor253) {
    struct Case {
        uint32_t number, packed;
        float r, g, b;
    };
    const Case cases[] = {
        {0x00FFFFFFu, 0x00FDFDFDu, 1, 1, 1},
        {0x00000000u, 0x00000000u, 0, 0, 0},
        {0x000000FFu, 0x000000FDu, 1, 0, 0},
        {0x00804020u, 0x007E3F1Fu, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f},  // products truncated
        {0x12FFFFFFu, 0x00FDFDFDu, 1, 1, 1},                                  // the high byte is dropped
        {0xFFFFFFFBu, 0x00FDFDF9u, 251 / 255.0f, 1, 1},                       // the last colour value
        {0xFFFFFFFCu, 0xFFFFFFFCu, 1, 1, 1},
        {MARKER_FAN, MARKER_FAN, 1, 1, 1},
        {MARKER_STRIP, MARKER_STRIP, 1, 1, 1},
        {MARKER_LIST, MARKER_LIST, 1, 1, 1},
    };
    for (const Case& c : cases) {
        VertexColour v = packVertexColour(c.number);
        EXPECT_EQ(v.packed, c.packed) << std::hex << c.number;
        EXPECT_EQ(v.r, c.r) << std::hex << c.number;
        EXPECT_EQ(v.g, c.g) << std::hex << c.number;
        EXPECT_EQ(v.b, c.b) << std::hex << c.number;
    }
}

// The colour table starts with the strip marker at index 0 and adds each colour at its first use,
// so the second 0x000000FD vertex reuses index 1. Each axis spanning 0..1 is scaled onto 0..255,
// and the flat z packs to 0.
TEST(PackFrames, OneStripOfFourVertices) {
    MeshObjectX mesh = streamMesh({streamMarker(MARKER_STRIP), streamVertex(0, 0, 0, 0x000000FDu),
                                   withUv(streamVertex(1, 0, 0, 0x0000FD00u), 0.25f, 0),
                                   withUv(streamVertex(0, 1, 0, 0x000000FDu), 0, 0.5f),
                                   streamVertex(1, 1, 0, 0x00FD0000u)});
    // Set beforehand so the last check shows that packing clears it.
    mesh.normalsValid = 1;
    mesh.packFrames();

    const FrameGroup& f = mesh.frames.data[0];
    // Packing consumes the stream. The entries now live in packed, with one texU and one texV per
    // packed entry, the marker included.
    EXPECT_EQ(f.polygonStream.count, 0);
    ASSERT_EQ(f.packed.count, 5);
    ASSERT_EQ(mesh.colours.count, 4);
    EXPECT_EQ(mesh.colours.data[0], MARKER_STRIP);
    EXPECT_EQ(mesh.colours.data[1], 0x000000FDu);
    EXPECT_EQ(mesh.colours.data[2], 0x0000FD00u);
    EXPECT_EQ(mesh.colours.data[3], 0x00FD0000u);
    const uint8_t colourIndices[5] = {0, 1, 2, 1, 3};
    const uint8_t xs[5] = {0, 0, 255, 0, 255}, ys[5] = {0, 0, 0, 255, 255};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(f.packed.data[k].colourIndex, colourIndices[k]) << k;
        EXPECT_EQ(f.packed.data[k].x, xs[k]) << k;
        EXPECT_EQ(f.packed.data[k].y, ys[k]) << k;
        EXPECT_EQ(f.packed.data[k].z, 0) << k;
    }
    ASSERT_EQ(mesh.texU.count, 5);
    ASSERT_EQ(mesh.texV.count, 5);
    EXPECT_EQ(mesh.texU.data[2], 0.25f);
    EXPECT_EQ(mesh.texV.data[3], 0.5f);
    EXPECT_EQ(mesh.normalsValid, 0);
}

// Quantisation rounds: x = 0.003 scales to 152.99997 and becomes 153, and y = 0.6 becomes 1. The x
// maximum, which computes to 254.999985, still lands on 255.
TEST(PackFrames, QuantisationReachesBothEndsOfEveryAxis) {
    // x spans 0..0.005, whose maximum computes to 254.999985; y spans 0..255
    // in whole steps with one value 0.6 of a step; z is flat at 7.
    MeshObjectX mesh = streamMesh({streamMarker(MARKER_LIST), streamVertex(0.0f, 0.0f, 7.0f),
                                   streamVertex(0.005f, 255.0f, 7.0f), streamVertex(0.003f, 0.6f, 7.0f),
                                   streamMarker(MARKER_FAN)});
    mesh.packFrames();

    const FrameGroup& f = mesh.frames.data[0];
    EXPECT_EQ(f.scale[1], 1.0f);
    EXPECT_EQ(f.scale[2], 1.0f);
    // A flat axis keeps scale 1 and is shifted by minus its value, so every z of 7 packs to 0.
    EXPECT_EQ(f.offset[2], -7.0f);
    EXPECT_EQ(f.packed.data[2].x, 255) << "the axis maximum, not 254";
    EXPECT_EQ(f.packed.data[2].y, 255);
    EXPECT_EQ(f.packed.data[3].x, 153) << "152.99997, rounded";
    EXPECT_EQ(f.packed.data[3].y, 1) << "rounded to the nearest step";
    for (int k = 0; k < f.packed.count; ++k) EXPECT_EQ(f.packed.data[k].z, 0) << k;
    // A marker carries the bytes of the last vertex packed before it.
    EXPECT_EQ(f.packed.data[0].x, 0);
    // Entry 4, the fan marker, repeats entry 3's bytes, while entry 0 comes before any vertex and
    // holds zeros.
    EXPECT_EQ(f.packed.data[4].x, 153);
    EXPECT_EQ(f.packed.data[4].y, 1);
}

TEST(PackFrames, AStreamWithoutVerticesGivesUnitScale) {
    // Neither entry is a vertex, so no axis has a span: every scale is 1 and every offset 0, yet
    // both entries are still packed.
    MeshObjectX mesh = streamMesh({streamMarker(MARKER_FAN), streamMarker(UNCOLOURED_VERTEX)});
    mesh.packFrames();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(mesh.frames.data[0].scale[axis], 1.0f);
        EXPECT_EQ(mesh.frames.data[0].offset[axis], 0.0f);
    }
    EXPECT_EQ(mesh.frames.data[0].packed.count, 2);
}

// colourIndex is a byte, so 256 entries fill the table: the marker at index 0, and blue b at index
// b + 1.
TEST(ColourTable, AFullTableNeverHandsOutAMarkerForAColour) {
    DynArray<uint32_t> table;
    table.add(MARKER_STRIP);
    for (uint32_t b = 0; b < 255; ++b) table.add(b << 16);
    ASSERT_EQ(table.count, 256);
    EXPECT_EQ(colourTableIndex(table, 100u << 16), 101);      // found
    // Without an exact match the nearest entry is returned. 0x00640005 differs from blue 100 only
    // by red 5, and red 254 alone is nearest to black at index 1. The final count shows nothing
    // was appended.
    EXPECT_EQ(colourTableIndex(table, 0x00640005u), 101);     // nearest: blue 100
    EXPECT_EQ(colourTableIndex(table, 0x000000FEu), 1);       // nearest: black
    // A fan marker maps to the strip marker at index 0, the only marker entry; the colour lookups
    // above do not land on it.
    EXPECT_EQ(colourTableIndex(table, MARKER_FAN), 0);        // a marker takes a marker
    EXPECT_EQ(table.count, 256);
}

// Three hundred colours overflow the 256-entry table, so later vertices take the nearest stored
// colour. None of them gets the marker's index, so compile still reads one list of 300 vertices:
// 100 triangles of three entries each.
TEST(ColourTable, PackingThreeHundredColoursKeepsGroupsIntact) {
    MeshObjectX mesh;
    mesh.frames.add(FrameGroup());
    DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    s.add(streamMarker(MARKER_LIST));
    for (int i = 0; i < 300; ++i) s.add(streamVertex(float(i % 7), float(i % 5), float(i % 3), uint32_t(i) << 8));
    mesh.packFrames();
    ASSERT_EQ(mesh.colours.count, 256);
    const FrameGroup& f = mesh.frames.data[0];
    // Entry 0 is the list marker, so the check starts at 1.
    for (int k = 1; k < f.packed.count; ++k) EXPECT_TRUE(isStreamVertex(mesh.colours.data[f.packed.data[k].colourIndex])) << k;
    mesh.compile();
    EXPECT_EQ(f.triangles.count, 300) << "one list of 100 triangles";
}

// Vertices k = 0..5 at x = 51 k: every axis packs exactly, so a triangle's
// corners are known by their x.
std::vector<int> cornersOf(const FrameGroup& frame) {
    std::vector<int> ids;
    // The stream's x span is 0..255, giving scale 1, so packed x comes back exactly as 51 k;
    // dividing by 51 and rounding recovers the vertex id.
    for (int k = 0; k < frame.triangles.count; ++k) ids.push_back(int(std::lround(frame.triangles.data[k].position[0] / 51)));
    return ids;
}

TEST(Compile, GroupsBecomeTriangles) {
    struct Case {
        std::vector<int> stream;  // -1 list, -2 strip, -3 fan, else a vertex id
        std::vector<int> corners;
    };
    // Strips alternate their winding, so the second triangle of 0..5 is 2 1 3. Fans pivot on their
    // first vertex, and lists take whole triples and drop leftovers. A new marker drops the open
    // window, and a new strip restarts the parity, giving 4 5 0 and then 0 5 1.
    const Case cases[] = {
        {{-2, 0, 1, 2, 3, 4, 5}, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        {{-3, 0, 1, 2, 3, 4}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {{-1, 0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {{-1, 0, 1, 2, 3, 4}, {0, 1, 2}},                  // leftovers make nothing
        {{-2, 0, 1, -3, 2, 3, 4, 5}, {2, 3, 4, 2, 4, 5}},  // a marker empties the window
        {{-2, 0, 1, 2, 3, -2, 4, 5, 0, 1}, {0, 1, 2, 2, 1, 3, 4, 5, 0, 0, 5, 1}},  // parity restarts
        {{0, 1, 2, 3}, {0, 1, 2}},                          // a frame starts as a list
    };
    for (const Case& c : cases) {
        MeshObjectX mesh;
        mesh.frames.add(FrameGroup());
        DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
        for (int id : c.stream) {
            const uint32_t markers[] = {MARKER_LIST, MARKER_STRIP, MARKER_FAN};
            // -id - 1 maps -1, -2 and -3 to list, strip and fan.
            s.add(id < 0 ? streamMarker(markers[-id - 1]) : streamVertex(51.0f * id, 0, 0));
        }
        // x reaches 255 for an exact packing, in a group that forms nothing.
        s.add(streamMarker(MARKER_LIST));
        s.add(streamVertex(255, 0, 0));
        mesh.packFrames();
        mesh.compile();
        EXPECT_EQ(cornersOf(mesh.frames.data[0]), c.corners);
        // With one frame, the work list holds exactly that frame's triangle entries.
        EXPECT_EQ(mesh.workTriangles.count, mesh.frames.data[0].triangles.count);
    }
}

TEST(Compile, ExpandsPackedEntries) {
    MeshObjectX mesh;
    mesh.frames.add(FrameGroup());
    DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    s.add(streamMarker(MARKER_FAN));
    s.add(streamVertex(0, 0, 0, 0x00804020u));
    s.add(streamVertex(255, 0, 0, 0x00FFFFFFu));
    s.add(streamVertex(0, 255, 0, 0x00FFFFFFu));
    // data[0] is the fan marker, so data[2] is the second vertex and expands into triangle entry
    // 1.
    s.data[2].u = 0.5f;
    s.data[2].v = 0.25f;
    s.data[1].normal[2] = 1;
    mesh.packFrames();
    mesh.compile();
    const DynArray<RenderVertex>& t = mesh.frames.data[0].triangles;
    ASSERT_EQ(t.count, 3);
    // The colour table keeps the number as given; it is packed to 0x007E3F1F only when the entry
    // is expanded.
    EXPECT_EQ(t.data[0].colour, 0x007E3F1Fu) << "the stored colour, packed on expansion";
    // The +z normal goes through a table row index and back exactly, because the table has a +z
    // row.
    EXPECT_EQ(t.data[0].normal[2], 1.0f);
    EXPECT_EQ(t.data[1].position[0], 255.0f);
    EXPECT_EQ(t.data[1].u, 0.5f);
    // Expansion flips v, so the stored 0.25 comes back as -0.25.
    EXPECT_EQ(t.data[1].v, -0.25f);
    EXPECT_EQ(t.data[1].colour, 0x00FDFDFDu);
    // Index 0 is the fan marker and index 1 the first colour, so white takes index 2.
    EXPECT_EQ(t.data[1].colourIndex, 2);
    // 0x00804020 is neither white nor a marker, so the mesh counts as having real colours.
    EXPECT_EQ(mesh.hasRealColours, 1);
}

// Only the colour table decides this flag, even with no frames. Full white and the markers leave
// it 0, while 0x00FDFDFD counts as real, though it is what white packs to.
TEST(Compile, WhiteAndMarkersAreNoRealColours) {
    MeshObjectX mesh;
    mesh.colours.add(MARKER_STRIP);
    mesh.colours.add(0x00FFFFFFu);
    mesh.colours.add(UNCOLOURED_VERTEX);
    mesh.compile();
    EXPECT_EQ(mesh.hasRealColours, 0);
    mesh.colours.add(0x00FDFDFDu);
    mesh.compile();
    EXPECT_EQ(mesh.hasRealColours, 1);
}

// Each frame holds one list triangle, and frame i lifts its second corner to z = i so the frames
// differ. The mesh comes back packed but not compiled.
MeshObjectX triangleMesh(int frames) {
    MeshObjectX mesh;
    for (int i = 0; i < frames; ++i) {
        mesh.frames.add(FrameGroup());
        DynArray<RenderVertex>& s = mesh.frames.data[i].polygonStream;
        s.add(streamMarker(MARKER_LIST));
        s.add(streamVertex(0, 0, 0));
        s.add(streamVertex(1, 0, float(i)));
        s.add(streamVertex(0, 1, 0));
    }
    mesh.packFrames();
    return mesh;
}

TEST(DisplayLists, EachListHasOneOwner) {
    // Declared before the meshes, so it outlives them and still records the deletions their
    // destructors make at the end of the scope.
    RecordedLists lists;
    {
        MeshObjectX a = triangleMesh(2);
        a.compile();
        ASSERT_EQ(a.displayLists.count, 2);
        // The second compile deletes both old lists, 1 and 2, before taking ids 3 and 4.
        a.compile();  // the lists of the first compile go
        EXPECT_EQ(lists.deleted, (std::vector<int32_t>{1, 2}));
        ASSERT_EQ(a.displayLists.count, 2);
        EXPECT_EQ(a.displayLists.data[0], 3);

        MeshObjectX b = triangleMesh(1);
        b.compile();  // list 5
        // b deletes its own list 5 and takes none of a's ids, so no id is held by both meshes.
        b.assign(a);
        EXPECT_EQ(lists.deleted, (std::vector<int32_t>{1, 2, 5}));
        EXPECT_EQ(b.displayLists.count, 0) << "the copy names no list of a";
        EXPECT_EQ(b.compiled, 0) << "so drawing compiles it again";
        EXPECT_EQ(a.compiled, 1);
        EXPECT_EQ(b.frames.count, 2);
        EXPECT_EQ(b.frames.data[1].packed.count, 4);
        b.compile();
        EXPECT_EQ(b.displayLists.data[0], 6);
        // Clearing without freeing still deletes a's lists 3 and 4.
        a.clear(false);
        EXPECT_EQ(lists.deleted, (std::vector<int32_t>{1, 2, 5, 3, 4}));
    }
    // Leaving the scope destroys b first, which deletes 6 and 7; a, already cleared, adds nothing.
    EXPECT_EQ(lists.deleted, (std::vector<int32_t>{1, 2, 5, 3, 4, 6, 7}));
}

TEST(MeshCopy, AssignCopiesTablesAndFramesButNotBounds) {
    MeshObjectX a = triangleMesh(3);
    a.normalsValid = 1;
    MeshObjectX b = triangleMesh(1);
    b.frames.data[0].radius = 9;
    b.frames.data[0].centre[1] = 4;
    b.assign(a);
    // Frames, tables and flags follow a. texU has 4 entries, one per packed entry of a frame, even
    // though a has three frames.
    EXPECT_EQ(b.frames.count, 3);
    EXPECT_EQ(b.colours.count, a.colours.count);
    EXPECT_EQ(b.texU.count, 4);
    EXPECT_EQ(b.normalsValid, 1);
    EXPECT_EQ(b.frames.data[2].scale[2], a.frames.data[2].scale[2]);
    // Frame 0's radius and centre stay b's own values, not a's.
    EXPECT_EQ(b.frames.data[0].radius, 9.0f);
    EXPECT_EQ(b.frames.data[0].centre[1], 4.0f);
    // And a mesh with fewer frames than the target leaves it with as few.
    MeshObjectX c = triangleMesh(1);
    // Copying a one-frame mesh drops b's extra frames.
    b.assign(c);
    EXPECT_EQ(b.frames.count, 1);
}

TEST(MeshCopy, GrowingTheFramesKeepsEveryFrameWhole) {
    MeshObjectX mesh = triangleMesh(1);
    mesh.compile();
    mesh.computeBounds();
    const float radius = mesh.frames.data[0].radius;
    ASSERT_GT(radius, 0.0f);
    while (mesh.frames.count < 600) addEmptyFrame(mesh.frames);  // past the first block of 512
    // Once the frame array has grown past 512, frame 0's bounds, packed entries and triangles must
    // still come through intact.
    EXPECT_EQ(mesh.frames.data[0].radius, radius);
    EXPECT_EQ(mesh.frames.data[0].packed.count, 4);
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 3);
    EXPECT_EQ(mesh.frames.data[599].packed.capacity, 0) << "a new frame takes no storage";
}

TEST(MeshClear, KeepsStorageUnlessFreeingAll) {
    MeshObjectX mesh = triangleMesh(2);
    mesh.normalsValid = 1;
    // clear(false) zeroes counts and flags but keeps the storage. This goes down to the per-frame
    // arrays of frame 1, which now lie past the count.
    mesh.clear(false);
    EXPECT_EQ(mesh.frames.count, 0);
    EXPECT_EQ(mesh.colours.count, 0);
    EXPECT_EQ(mesh.normalsValid, 0);
    EXPECT_GT(mesh.frames.capacity, 0);
    EXPECT_GT(mesh.frames.data[1].packed.capacity, 0);
    EXPECT_EQ(mesh.frames.data[1].packed.count, 0);
    // Compiling sets compiled, so the freeing clear below has a flag to reset.
    mesh.compile();
    mesh.tangentsValid = 1;
    mesh.clear(true);
    EXPECT_EQ(mesh.compiled, 0);
    EXPECT_EQ(mesh.tangentsValid, 0);
    EXPECT_EQ(mesh.frames.capacity, 0);
    EXPECT_EQ(mesh.colours.capacity, 0);
}

TEST(Bounds, CentreAndRadiusOfTheTriangles) {
    MeshObjectX mesh = triangleMesh(1);
    mesh.compile();
    // Worked bounds: the corners (0,0,0), (1,0,0) and (0,1,0) average to (1/3, 1/3, 0). The
    // farthest corners, (1,0,0) and (0,1,0), both lie sqrt(4/9 + 1/9) from that centre, and that
    // distance is the radius.
    mesh.computeBounds();
    const FrameGroup& f = mesh.frames.data[0];
    EXPECT_FLOAT_EQ(f.centre[0], 1.0f / 3);
    EXPECT_FLOAT_EQ(f.centre[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(f.radius, std::sqrt(4.0f / 9 + 1.0f / 9));
    MeshObjectX empty;
    empty.frames.add(FrameGroup());
    empty.frames.data[0].radius = 3;
    // A frame with no triangles gets radius 0, which overwrites the 3 set before.
    empty.computeBounds();
    EXPECT_EQ(empty.frames.data[0].radius, 0.0f);
}

}  // namespace
