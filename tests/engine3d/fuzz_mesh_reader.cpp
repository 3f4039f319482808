// Fuzz harness of the 3D object readers (binary and text form, as the first
// bytes choose), for libFuzzer (scripts/fuzz.sh) and for the corpus replay.
//
// Invariants: a read that succeeds leaves colour indices and normal indices
// in range and no frame longer than the texture-coordinate table, and its
// mesh saved, loaded and saved again gives the same bytes; a read that
// fails leaves the mesh empty and prints exactly the failure lines.
#include "engine3d/mesh_file.h"
#include "engine3d/mesh_object_x.h"
#include "engine3d/normal_table.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One folder for the files of every input, removed at exit.
struct FuzzFolder {
    FuzzFolder() {
        char pattern[] = "/tmp/mesh-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = pattern;
    }
    ~FuzzFolder() {
        for (const char* name : {"/input.vxm", "/first.vxm", "/second.vxm", "/printed"})
            std::remove((path + name).c_str());
        ::rmdir(path.c_str());
    }
    std::string path;
};

std::string folderForFiles() {
    static FuzzFolder folder;
    return folder.path;
}

bool writeAll(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// Standard output of one call, through a file in place of descriptor 1.
template <typename Body>
std::string printedBy(Body body) {
    std::fflush(stdout);
    const std::string path = folderForFiles() + "/printed";
    int saved = dup(STDOUT_FILENO);
    int into = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(into, STDOUT_FILENO);
    ::close(into);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::vector<uint8_t> bytes = readAll(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string problemInLoaded(const MeshObject& mesh) {
    for (int32_t i = 0; i < mesh.frames.count; ++i) {
        const FrameGroup& f = mesh.frames.data[i];
        if (f.packed.count > mesh.texU.count || mesh.texU.count != mesh.texV.count)
            return "a frame is longer than the texture-coordinate table";
        for (int32_t k = 0; k < f.packed.count; ++k) {
            const PackedVertex& p = f.packed.data[k];
            if (p.colourIndex >= mesh.colours.count) return "colour index out of range";
            if (p.normalIndex >= NORMAL_TABLE_ROWS && !isGroupMarker(mesh.colours.data[p.colourIndex]))
                return "normal index out of range in a vertex";
        }
    }
    return "";
}

// "" when the invariants hold for this input, else what broke.
std::string checkMeshReaders(const uint8_t* data, size_t size) {
    const std::string folder = folderForFiles();
    const std::string input = folder + "/input.vxm", first = folder + "/first.vxm", second = folder + "/second.vxm";
    if (!writeAll(input, data, size)) return "cannot write the input";
    const bool binary = size >= 4 && data[0] == 0x17 && data[1] == 0xB3 && data[2] == 0xC6 && data[3] == 0x00;

    MeshObjectX mesh;
    int loaded = 0;
    std::string printed = printedBy([&] { loaded = mesh.load(input.c_str(), size % 2 == 1); });
    if (loaded != 1) {
        if (mesh.frames.count != 0 || mesh.colours.count != 0 || mesh.texU.count != 0 || mesh.texV.count != 0)
            return "a failed read left data in the mesh";
        const std::string tail = "# read error\n" + input + "\n";
        if (printed == tail) return "";
        if (binary && printed == "Wrong .vxm version.\n" + tail) return "";
        if (printed == std::string(VXM_TOO_LARGE) + "\n" + tail) return "";
        if (!binary && printed == std::string(VXM_ENDS_EARLY) + "\n" + tail) return "";
        return "unexpected failure lines: " + printed;
    }
    if (!printed.empty()) return "a successful read printed: " + printed;
    if (mesh.normalsValid != (binary ? 1 : 0)) return "normalsValid does not match the form";
    std::string problem = problemInLoaded(mesh);
    if (!problem.empty()) return problem;

    mesh.compile();  // must not read out of range either
    if (mesh.save(first.c_str()) != 1) return "the first save failed";
    MeshObject again;
    printed = printedBy([&] { loaded = again.load(first.c_str(), false); });
    if (loaded != 1) return "a saved mesh did not load: " + printed;
    if (again.save(second.c_str()) != 1) return "the second save failed";
    if (readAll(first) != readAll(second)) return "save, load and save gave other bytes";
    return "";
}

}  // namespace

// In a fuzzing build every input comes from libFuzzer; elsewhere the replay
// test feeds it the committed corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = checkMeshReaders(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
