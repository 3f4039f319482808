// The text form of the 3D object file: tokens, comments, versions, early
// ends, indices and the limits on what a file may ask for.
#include "engine3d/mesh_file.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// One red triangle in one frame.
const char* const RED_TRIANGLE = "VXMA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";

// Each test gets its own scratch folder and one mesh, and every load in a test reuses that mesh.
// The refusal tests depend on this: they check that a failed load empties a mesh that already held
// data.
class TextFiles : public ::testing::Test {
protected:
    // Overwrites obj.vxm on each call, then reads it into the fixture's mesh. The outcome carries
    // both the result and whatever the loader printed.
    LoadOutcome load(const std::string& text) {
        writeFile("obj.vxm", text);
        return loadPrinting(mesh, "obj.vxm");
    }
    ScratchFolder folder;
    MeshObject mesh;
};

TEST_F(TextFiles, RedTriangle) {
    // Token by token: 0 pairs, 1 face coloured 255 0 0, 3 corners given as vertex/pair (0,0) (1,0)
    // (2,0), 1 frame, 3 vertices. Version 1.1 gives each vertex six numbers, its position and then
    // its normal (0 0 1).
    LoadOutcome got = load(RED_TRIANGLE);
    ASSERT_EQ(got.result, 1) << got.printed;
    EXPECT_EQ(mesh.normalsValid, 0);
    ASSERT_EQ(mesh.frames.count, 1);
    EXPECT_EQ(mesh.frames.data[0].polygonStream.count, 0);
    // Entry 0 is the fan marker and entry 1 the face's colour. Red 255 0 0 is stored in the low
    // byte as 0xFD.
    ASSERT_EQ(mesh.colours.count, 2);
    EXPECT_EQ(mesh.colours.data[0], MARKER_FAN);
    EXPECT_EQ(mesh.colours.data[1], 0x000000FDu);
    // With no pairs, the marker and all three corners get texture coordinates of zero, so there
    // are four of each.
    ASSERT_EQ(mesh.texU.count, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.texU.data[k], 0.0f);
        EXPECT_EQ(mesh.texV.data[k], 0.0f);
    }
    const FrameGroup& f = mesh.frames.data[0];
    ASSERT_EQ(f.packed.count, 4);
    EXPECT_EQ(f.packed.data[0].colourIndex, 0);
    // Entry 0 is the marker. The three corners share normal 0 0 1, which the loader maps to table
    // entry 5.
    for (int k = 1; k < 4; ++k) EXPECT_EQ(f.packed.data[k].normalIndex, 5) << k;
}

// The red triangle read and saved: the exact bytes of the binary form.
TEST_F(TextFiles, RedTriangleSavedByteForByte) {
    ASSERT_EQ(load(RED_TRIANGLE).result, 1);
    ASSERT_EQ(mesh.save("tri.vxm"), 1);
    Bytes want;
    // Magic, then version 1.02, then the frame count (1), the colour count (2) and the texture
    // coordinate count (4).
    want.word(VXM_MAGIC).version(1.02).word(1).word(2).word(4);
    want.word(MARKER_FAN).word(0x000000FDu);
    for (int k = 0; k < 8; ++k) want.real(0);
    want.word(4).word(0x80000000u).word(0x80000000u).word(0x80000000u);  // -0.0
    // The triangle spans 0..1 in x and y, so those axes get a step of 1/255 over the byte range. z
    // stays flat at 0 and keeps step 1.
    want.word(0x3B808081u).word(0x3B808081u).real(1.0f);                // 1 / 255
    want.raw({0, 0, 0, 0, 0, 0, 0, 0});
    // Each packed record is 8 bytes: x, y, z, normal index, colour index and three zero bytes.
    // Vertex 1 at x = 1 is stored as 255.
    want.raw({0, 0, 0, 5, 1, 0, 0, 0});
    want.raw({255, 0, 0, 5, 1, 0, 0, 0});
    want.raw({0, 255, 0, 5, 1, 0, 0, 0});
    EXPECT_EQ(readFile("tri.vxm"), want.data);

    MeshObject back;
    ASSERT_EQ(loadPrinting(back, "tri.vxm").result, 1);
    // Read from the binary form, normals count as valid, unlike after the text load above.
    EXPECT_EQ(back.normalsValid, 1);
    EXPECT_EQ(back.frames.data[0].packed.data[2].x, 255);
    EXPECT_EQ(back.frames.data[0].scale[0], 1.0f / 255);
}

// Keeps only the five meaningful fields of each packed vertex, across all frames, so two loads
// compare by value and padding plays no part.
std::vector<uint8_t> packedBytes(const MeshObject& mesh) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < mesh.frames.count; ++i)
        for (int k = 0; k < mesh.frames.data[i].packed.count; ++k) {
            const PackedVertex& p = mesh.frames.data[i].packed.data[k];
            bytes.insert(bytes.end(), {p.x, p.y, p.z, p.normalIndex, p.colourIndex});
        }
    return bytes;
}

TEST_F(TextFiles, LayoutOfTokensChangesNothing) {
    ASSERT_EQ(load(RED_TRIANGLE).result, 1);
    const std::vector<uint8_t> plain = packedBytes(mesh);
    // The 7s would change the mesh if the reader did not skip them as part of the comment.
    const std::string longComment = "# " + std::string(5000, 'x') + " 7 7 7\n";
    const std::string variants[] = {
        "VXMA\t1.1\r\n0 1\r\n255 0 0 3\t0 0 1 0 2 0\r\n1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1\r\n",
        "# made by hand\nVXMA 1.1 # version\n0 1 255 0 0 3 0 0 1 0 2 0 1 3\n0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",
        "VXMA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3# a '#' right after a number ends it\n"
        "0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",
        // A comment is skipped to its line end however long it is.
        "VXMA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 " + longComment + "0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",
        // An over-long token keeps its first 1023 characters; the rest of
        // it is dropped, not read as further tokens.
        "VXMA 1.1 " + std::string(3000, '0') + " 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",
        "VXMA 1.1 -1e30 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",  // no pairs
    };
    for (const std::string& text : variants) {
        // Every layout must load and yield exactly the packed bytes of the plain form.
        LoadOutcome got = load(text);
        ASSERT_EQ(got.result, 1) << text.substr(0, 80) << got.printed;
        EXPECT_EQ(packedBytes(mesh), plain) << text.substr(0, 80);
    }
}

TEST_F(TextFiles, VersionOneOhHasNoNormals) {
    // Version 1.0 gives each vertex only three numbers, so there are no normals: 0 0 0, 1 0 0 and
    // 0 1 0.
    ASSERT_EQ(load("VXMA 1.0 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0").result, 1);
    const FrameGroup& f = mesh.frames.data[0];
    ASSERT_EQ(f.packed.count, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.packed.data[k].normalIndex, 0) << k;
    // Vertex 1 at x = 1 lands on packed entry 2, after the marker, and is scaled to the top of the
    // byte range.
    EXPECT_EQ(f.packed.data[2].x, 255);
    EXPECT_EQ(f.packed.data[3].y, 255);
}

TEST_F(TextFiles, PairsNamedByCorners) {
    // Two pairs; corners name them.
    ASSERT_EQ(load("VXMA 1.0 2 0.5 0.25 1 1  1 0 0 255 3 0 1 1 0 2 1  1 3 0 0 0 1 0 0 0 1 0.5").result, 1);
    ASSERT_EQ(mesh.texU.count, 4);
    // texU[1] is corner 0's pair 1, u = 1. texV[2] is corner 1's pair 0, v = 0.25.
    EXPECT_EQ(mesh.texU.data[1], 1.0f);
    EXPECT_EQ(mesh.texV.data[2], 0.25f);
    // Blue 255 goes to the third byte as 0xFD, just as red goes to the low byte.
    EXPECT_EQ(mesh.colours.data[1], 0x00FD0000u);
    EXPECT_EQ(mesh.frames.data[0].packed.data[3].y, 255);
    EXPECT_EQ(mesh.frames.data[0].packed.data[3].z, 255);
}

// A file cut anywhere before its last number is refused as cut short: read
// on, its missing numbers would be zeros and give another mesh. The last
// number needs no line end after it.
TEST_F(TextFiles, EveryCutBeforeTheLastNumberIsRefused) {
    const std::string whole = "# one face\nVXMA 1.0\n1 0.5 0.25\n1\n255 0 0 3 0 0 1 0 2 0\n1 3\n0 0 0\n1 0 0\n0 1 0\n";
    const std::string refused = std::string(VXM_ENDS_EARLY) + "\n# read error\nobj.vxm\n";
    // Lengths run from the empty file up to the cut that keeps all but the final "0\n". At that
    // cut the last number itself is missing.
    for (size_t length = 0; length + 1 < whole.size(); ++length) {
        const std::string cut = whole.substr(0, length);
        mesh.colours.add(1);  // something to lose
        LoadOutcome got = load(cut);
        EXPECT_EQ(got.result, 0) << "cut at " << length << ": " << cut;
        EXPECT_EQ(got.printed, refused) << "cut at " << length << ": " << cut;
        // The colour added just above must be gone as well, so the refusal cleared the whole mesh.
        EXPECT_TRUE(meshIsEmpty(mesh)) << "cut at " << length;
    }
    // Dropping only the final newline still gives the full mesh.
    for (const std::string& text : {whole.substr(0, whole.size() - 1), whole}) {
        LoadOutcome got = load(text);
        ASSERT_EQ(got.result, 1) << text << got.printed;
        EXPECT_EQ(got.printed, "");
        ASSERT_EQ(mesh.frames.count, 1);
        EXPECT_EQ(mesh.frames.data[0].packed.count, 4);
        EXPECT_EQ(mesh.texU.count, 4);
        EXPECT_EQ(mesh.texU.data[1], 0.5f);
        EXPECT_EQ(mesh.colours.count, 2);
        EXPECT_EQ(mesh.frames.data[0].packed.data[3].y, 255) << "the last number read";
    }
}

TEST_F(TextFiles, RefusedFilesLeaveAnEmptyMesh) {
    // Every refusal ends with the read-error line and the file name. Limit refusals print
    // VXM_TOO_LARGE first.
    const std::string read = "# read error\nobj.vxm\n";
    const std::string tooLarge = std::string(VXM_TOO_LARGE) + "\n" + read;
    struct Case {
        std::string text, printed;
    };
    // 1000 faces without corners in each of 300 frames.
    std::string faceless = "VXMA 1.1 0 1000 ";
    for (int i = 0; i < 1000; ++i) faceless += "0 0 0 0 ";
    faceless += "300";
    const Case cases[] = {
        {"VXMA 1.2 0 0 0", read},
        {"vxma 1.1 0 0 0", read},
        {"VX ", read},
        {"VXMAB", read},
        {"VXMA 1.1 0 1 255 0 0 3 0 0 1 0 3 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1", read},   // vertex 3 of 3
        {"VXMA 1.1 0 1 255 0 0 3 0 0 1 0 -1 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1", read},  // vertex -1
        {"VXMA 1.0 1 0 0 1 1 1 0 3 0 0 1 0 2 1 1 3 0 0 0 1 0 0 0 1 0", read},                   // pair 1 of 1
        {"VXMA 1.0 1 0 0 1 1 1 0 3 0 0 1 0 2 -1 1 3 0 0 0 1 0 0 0 1 0", read},                  // pair -1
        {"VXMA 1.1 1e30", tooLarge},                      // saturated, then over the limit
        {"VXMA 1.1 0 300000", tooLarge},                  // faces
        {"VXMA 1.1 0 1 0 0 0 300000", tooLarge},          // corners
        {"VXMA 1.1 0 0 2000", tooLarge},                  // frames
        {"VXMA 1.1 0 0 1 300000", tooLarge},              // vertices
        {faceless, tooLarge},                             // stream entries of all frames
    };
    for (const Case& c : cases) {
        mesh.colours.add(1);  // something to lose
        LoadOutcome got = load(c.text);
        EXPECT_EQ(got.result, 0) << c.text;
        EXPECT_EQ(got.printed, c.printed) << c.text;
        EXPECT_TRUE(meshIsEmpty(mesh)) << c.text;
    }
}

// The conversion reserves each frame's stream at once, so it holds a parse
// result to the reader's limits, however it was made.
TEST(TextObjectToMesh, DataPastTheReadersLimitsIsRefused) {
    struct Case {
        int32_t frames, corners, result;
    };
    // Each face adds its corners plus one marker to every frame's stream. The total over all
    // frames may reach `most` but not pass it.
    const int32_t most = int32_t(TEXT_MAX_STREAM_ENTRIES);
    // The pairs straddle the limit. One frame with most − 1 corners gives exactly `most` entries
    // and is accepted; `most` corners gives most + 1 and is refused. Two frames of most/2 corners
    // each give 2 × (most/2 + 1), which is over the limit.
    const Case cases[] = {{1, most - 1, 1}, {1, most, 0}, {2, most / 2 - 1, 1}, {2, most / 2, 0}, {VXM_MAX_FRAMES + 1, 0, 0}};
    for (const Case& c : cases) {
        TextObjectData data;
        data.faces.resize(1);
        data.faces[0].vertexIndices.assign(size_t(c.corners), 0);
        data.faces[0].texIndices.assign(size_t(c.corners), 0);
        // Each frame holds one vertex, so the zero vertex indices stay in range.
        data.frames.assign(size_t(c.frames), std::vector<TextVertex>(1, TextVertex{}));
        MeshObject mesh;
        mesh.colours.add(1);
        ASSERT_EQ(textObjectToMesh(data, mesh), c.result) << c.frames << " x " << c.corners;
        if (c.result == 1) {
            ASSERT_EQ(mesh.frames.count, c.frames);
            EXPECT_EQ(mesh.frames.data[c.frames - 1].polygonStream.count, c.corners + 1);
        } else {
            EXPECT_TRUE(meshIsEmpty(mesh));
        }
    }
}

TEST_F(TextFiles, TokensOneByOne) {
    // The tokens are: "12.5x" (its leading number is 12.5), a comment skipped to the line end,
    // "-3", then "abc" followed by 1100 nines.
    writeFile("t.txt", "  12.5x\t#c\n-3 abc" + std::string(1100, '9') + "\r\n");
    // Binary mode passes "\r\n" to the reader unchanged.
    FILE* in = std::fopen("t.txt", "rb");
    ASSERT_NE(in, nullptr);
    char token[TEXT_TOKEN_CAPACITY];
    EXPECT_EQ(readTextToken(token, in), 12.5f);
    EXPECT_STREQ(token, "12.5x");
    EXPECT_EQ(readTextToken(token, in), -3.0f);
    EXPECT_EQ(readTextToken(token, in), 0.0f) << "no leading number";
    // Only 1023 characters are kept: "abc" and 1020 nines. The other 80 nines are dropped, so the
    // next read reaches the end of the file.
    EXPECT_EQ(std::string(token), "abc" + std::string(1020, '9'));
    EXPECT_EQ(readTextToken(token, in), 0.0f);
    EXPECT_STREQ(token, "");
    std::fclose(in);
}

}  // namespace
