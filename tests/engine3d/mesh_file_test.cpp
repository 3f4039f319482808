// The binary form of the 3D object file: exact bytes written, read back,
// and every way a file can be refused; saves that fail keep the old file.
#include "engine3d/mesh_building.h"
#include "engine3d/mesh_file.h"
#include "engine3d/normal_table.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The header of a file with the given counts.
Bytes header(int32_t frames, int32_t colours, int32_t pairs, double version = 1.02) {
    // The header is the magic word, the version as an eight-byte double and three 32-bit counts:
    // 24 bytes, with the frame, colour and pair counts at offsets 12, 16 and 20.
    Bytes b;
    b.word(VXM_MAGIC).version(version).word(uint32_t(frames)).word(uint32_t(colours)).word(uint32_t(pairs));
    return b;
}

// A frame header is the record count, then three offsets and three scales; 0, 0, 0 and 1, 1, 1
// make a packed byte its own position, so x 255 reads back as 255.0.
Bytes frameHeader(Bytes b, int32_t vertices) {
    b.word(uint32_t(vertices)).real(0).real(0).real(0).real(1).real(1).real(1);
    return b;
}

// One frame of a fan marker and a triangle: colours {fan, red}, four pairs.
Bytes triangleFile() {
    Bytes b = header(1, 2, 4);
    b.word(MARKER_FAN).word(0x000000FDu);
    // Pair k is (0.125k, -0.5k), so pair 3 stores v = -1.5, which the expanded stream turns into
    // 1.5.
    for (int k = 0; k < 4; ++k) b.real(0.125f * k).real(-0.5f * k);
    b = frameHeader(b, 4);
    // Each 8-byte record holds x, y, z, the normal row in byte 3 and the colour index in byte 4;
    // this first record is the marker, pointing at colour 0, the fan marker.
    b.raw({0, 0, 0, 0, 0, 0, 0, 0});
    b.raw({0, 0, 0, 5, 1, 0, 0, 0});
    b.raw({255, 0, 0, 5, 1, 0, 0, 0});
    b.raw({0, 255, 0, 5, 1, 0, 0, 0});
    return b;
}

// Names in the working folder other than . and .., used to see which files a save leaves behind.
std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

class BinaryFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(BinaryFiles, VersionBytesAreOnePointOhTwo) {
    Bytes b;
    b.version(1.02);
    EXPECT_EQ(b.data, (std::vector<uint8_t>{0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F}));
}

TEST_F(BinaryFiles, ReadAndSavedAgainByteForByte) {
    writeFile("tri.vxm", triangleFile().data);
    MeshObject mesh;
    LoadOutcome got = loadPrinting(mesh, "tri.vxm", true);
    ASSERT_EQ(got.result, 1) << got.printed;
    EXPECT_EQ(got.printed, "");
    EXPECT_EQ(mesh.normalsValid, 1);
    ASSERT_EQ(mesh.frames.count, 1);
    const FrameGroup& f = mesh.frames.data[0];
    ASSERT_EQ(f.packed.count, 4);
    EXPECT_EQ(f.packed.data[2].x, 255);
    EXPECT_EQ(f.packed.data[2].normalIndex, 5);
    EXPECT_EQ(f.packed.data[2].tangentIndex, 0);
    EXPECT_EQ(mesh.texV.data[3], -1.5f);
    // The expanded stream: colours unpacked once more, v negated.
    ASSERT_EQ(f.polygonStream.count, 4);
    EXPECT_EQ(f.polygonStream.data[0].colour, MARKER_FAN);
    EXPECT_EQ(f.polygonStream.data[2].position[0], 255.0f);
    EXPECT_EQ(f.polygonStream.data[2].colour, 0x000000FBu);
    EXPECT_EQ(f.polygonStream.data[3].v, 1.5f);
    EXPECT_EQ(f.polygonStream.data[3].normal[2], 1.0f);

    // Nothing is lost in the load: saving writes the very bytes that were read.
    ASSERT_EQ(mesh.save("again.vxm"), 1);
    EXPECT_EQ(readFile("again.vxm"), triangleFile().data);
}

TEST_F(BinaryFiles, EmptyHeaderLoadsAnEmptyMesh) {
    writeFile("empty.vxm", header(0, 0, 0).data);
    MeshObject mesh;
    EXPECT_EQ(loadPrinting(mesh, "empty.vxm").result, 1);
    EXPECT_EQ(mesh.frames.count, 0);
    EXPECT_EQ(mesh.normalsValid, 1);

    // VXM_MAX_FRAMES frames of zero records each is the largest frame count accepted; compiling
    // them must not allocate triangle storage.
    Bytes most = header(VXM_MAX_FRAMES, 0, 0);
    for (int i = 0; i < VXM_MAX_FRAMES; ++i) most = frameHeader(most, 0);
    writeFile("frames.vxm", most.data);
    MeshObjectX frames;
    EXPECT_EQ(loadPrinting(frames, "frames.vxm").result, 1);
    EXPECT_EQ(frames.frames.count, VXM_MAX_FRAMES);
    frames.compile();
    EXPECT_EQ(frames.frames.data[5].triangles.capacity, 0) << "empty frames take no storage";
}

TEST_F(BinaryFiles, MarkerRecordsMayCarryAnyNormalByte) {
    Bytes b = triangleFile();
    b.data[b.data.size() - 32 + 3] = 200;  // the marker record's normal
    writeFile("marker.vxm", b.data);
    MeshObject mesh;
    ASSERT_EQ(loadPrinting(mesh, "marker.vxm", true).result, 1);
    // A vertex with normal 162 is refused below, yet the marker's 200 is kept as read; its stream
    // normal still comes from row 0.
    EXPECT_EQ(mesh.frames.data[0].packed.data[0].normalIndex, 200);
    EXPECT_EQ(mesh.frames.data[0].polygonStream.data[0].normal[0], NORMAL_TABLE[0][0]) << "row 0";
    MeshObjectX x;
    ASSERT_EQ(loadPrinting(x, "marker.vxm").result, 1);
    // Compiling still yields the one fan triangle of three entries.
    x.compile();
    EXPECT_EQ(x.frames.data[0].triangles.count, 3);
}

TEST_F(BinaryFiles, RefusedFilesLeaveAnEmptyMesh) {
    const std::string version = "Wrong .vxm version.\n# read error\nbad.vxm\n";
    const std::string read = "# read error\nbad.vxm\n";
    const Bytes good = triangleFile();
    // cut keeps the first n bytes of the good file; patched overwrites bytes starting at an
    // offset.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.data.begin(), good.data.begin() + long(n)); };
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> d = good.data;
        std::copy(bytes.begin(), bytes.end(), d.begin() + long(at));
        return d;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string printed;
    };
    Bytes nan = header(0, 0, 0, std::nan(""));
    Bytes manyFrames = header(VXM_MAX_FRAMES + 1, 0, 0);
    for (int i = 0; i <= VXM_MAX_FRAMES; ++i) manyFrames = frameHeader(manyFrames, 0);
    // Offsets in the good file: colours 24 to 31, pairs 32 to 63, the frame header 64 to 91 and
    // the four records 92 to 123. Size - 4 and size - 5 hit the last record's colour and normal
    // bytes. A file cut to the magic alone is reported as a wrong version, and the two hand-built
    // frames have one colour and zero pairs.
    const Case cases[] = {
        {"version 1.03", header(0, 0, 0, 1.03).data, version},
        {"version NaN", nan.data, version},
        {"only the magic", cut(4), version},
        {"ends inside the counts", cut(18), read},
        {"ends inside the colours", cut(27), read},
        {"ends inside the pairs", cut(60), read},
        {"ends inside a frame header", cut(80), read},
        {"ends inside a record", cut(good.data.size() - 3), read},
        {"negative colour count", patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), read},
        {"negative frame count", patched(12, {0xFE, 0xFF, 0xFF, 0xFF}), read},
        {"pairs beyond the file", patched(20, {0x00, 0x00, 0x00, 0x10}), read},
        {"frames beyond the file", patched(12, {0x00, 0x00, 0x00, 0x01}), read},
        {"colour index past the table", patched(good.data.size() - 4, {2}), read},
        {"normal 162 in a vertex", patched(good.data.size() - 5, {162}), read},
        {"more records than pairs", frameHeader(header(1, 1, 0).word(0), 1).raw({0, 0, 0, 0, 0, 0, 0, 0}).data, read},
        {"negative record count", frameHeader(header(1, 1, 0).word(0), -1).data, read},
        {"more frames than a mesh may have", manyFrames.data, std::string(VXM_TOO_LARGE) + "\n" + read},
    };
    for (const Case& c : cases) {
        writeFile("bad.vxm", c.file);
        MeshObject mesh;
        // A colour added beforehand shows that a refused load clears what the mesh held.
        mesh.colours.add(1);  // something to lose
        LoadOutcome got = loadPrinting(mesh, "bad.vxm");
        EXPECT_EQ(got.result, 0) << c.what;
        EXPECT_EQ(got.printed, c.printed) << c.what;
        EXPECT_TRUE(meshIsEmpty(mesh)) << c.what;
    }
}

TEST_F(BinaryFiles, AMissingFileFailsWithoutAReadError) {
    MeshObject mesh;
    // A file that can't be opened fails without the read error lines that the refused files print.
    LoadOutcome got = loadPrinting(mesh, "absent.vxm");
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.printed.find("read error"), std::string::npos) << "only fopen_case's own lines";
}

TEST_F(BinaryFiles, ABuiltTriangleIsSavedByteForByte) {
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0x00FFFFFFu);
    addBuildVertex(mesh, 2, 0, 0, 1, 0, 0x00FFFFFFu);
    addBuildVertex(mesh, 0, 2, 0, 0, 1, 0x00FFFFFFu);
    endMeshBuild(mesh, 2);
    ASSERT_EQ(mesh.save("built.vxm"), 1);

    // (c2 - c1) x (c1 - c0) of the one strip triangle is -z: row 84, for the
    // marker too. Offsets are -0.0: the negated minimum over the scale.
    Bytes want = header(1, 2, 4);
    want.word(MARKER_STRIP).word(0x00FDFDFDu);
    // Four pairs: the marker's (0, 0), then each vertex's u and v as given.
    want.real(0).real(0).real(0).real(0).real(1).real(0).real(0).real(1);
    // x and y span 0 to 2, so their scale is 2 / 255 and the far corners pack to 255; z has no
    // span and keeps scale 1.
    want.word(4).word(0x80000000u).word(0x80000000u).word(0x80000000u);
    want.word(0x3C008081u).word(0x3C008081u).real(1.0f);  // 2 / 255
    want.raw({0, 0, 0, 84, 0, 0, 0, 0});
    want.raw({0, 0, 0, 84, 1, 0, 0, 0});
    want.raw({255, 0, 0, 84, 1, 0, 0, 0});
    want.raw({0, 255, 0, 84, 1, 0, 0, 0});
    EXPECT_EQ(readFile("built.vxm"), want.data);

    MeshObject back;
    ASSERT_EQ(loadPrinting(back, "built.vxm").result, 1);
    // Pairs come back as stored; unlike the stream, texV is not negated.
    EXPECT_EQ(back.texU.data[2], 1.0f);
    EXPECT_EQ(back.texV.data[3], 1.0f);
    EXPECT_EQ(back.frames.data[0].packed.data[3].y, 255);
    // The reloaded mesh saves to the same bytes again.
    ASSERT_EQ(back.save("again.vxm"), 1);
    EXPECT_EQ(readFile("again.vxm"), want.data);
}

TEST_F(BinaryFiles, SaveReplacesTheFileWhole) {
    writeFile("obj.vxm", std::string("old contents"));
    MeshObjectX mesh;
    buildCube(mesh, 1.0f, 2);
    ASSERT_EQ(mesh.save("obj.vxm"), 1);
    // The size is the header, two colours, fifteen 8-byte pairs, one frame header and fifteen
    // 8-byte records, so none of the old text survives.
    EXPECT_EQ(readFile("obj.vxm").size(), VXM_HEADER_BYTES + 4 * 2 + 8 * 15 + VXM_FRAME_HEADER_BYTES + 8 * 15);
    // Only the target remains, so a successful save leaves no temporary file.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"obj.vxm"});
}

TEST_F(BinaryFiles, FailedSavesReportAndKeepTheOldFile) {
    MeshObjectX mesh;
    buildCube(mesh, 1.0f, 2);

    testing::internal::CaptureStdout();
    // A missing folder makes save return 0 and print one line naming the path.
    EXPECT_EQ(mesh.save("no/such/folder/obj.vxm"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: no/such/folder/obj.vxm\n");

    // A folder in the target's place: the rename fails after the writes.
    makeFolder("dir.vxm");
    writeFile("dir.vxm/keep", std::string("x"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh.save("dir.vxm"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: dir.vxm\n");

    // The writes themselves fail: a file size limit in a child process.
    writeFile("obj.vxm", std::string("old contents"));
    // Flushing first keeps buffered output from being written twice, once by each process after
    // fork.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is well short of the cube file, whose pairs alone take 120, so the save must
        // fail partway.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        int saved = mesh.save("obj.vxm");
        std::fflush(stdout);
        // _exit leaves the child without running the test framework's teardown; exit code 0 means
        // save reported failure.
        _exit(saved == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "save reported success";
    EXPECT_EQ(readFile("obj.vxm"), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    std::vector<std::string> left = folderEntries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dir.vxm", "obj.vxm"})) << "no temporary file is left";
}

}  // namespace
