// Fuzz harness of the scene-file reader, for libFuzzer (scripts/fuzz.sh) and
// for the corpus replay. Each input becomes scene.txt in a folder that also
// holds a binary object (a.vxm, 2 frames), a text object (b.vxm, 1 frame),
// the same in sub/, a BMP and a PNG picture and a pipe; the folder above
// holds an object of 5 frames and a red picture that no entry may reach.
//
// Invariants: a scene loads with result 1 (any other input as one object
// or an empty slot); counts stay within the cap;
// every texture id is 0 or a live renderer texture, never the red one; every
// part is empty or one of the folder's objects; nothing in the folders
// changes; and emptying the slot gives back every texture and display list.
#include "engine3d/object_loading.h"
#include "graphics2d/image_rgba.h"
#include "renderer/context.h"
#include "renderer/screen_context.h"
#include "renderer/texture.h"
#include "tests/engine3d/scene_files.h"
#include "tests/graphics2d/bmp_builder.h"
#include "tests/graphics2d/context_fixture.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/write_faults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <vector>

namespace {

constexpr uint16_t OUTSIDE_RED = 0xF800;
constexpr int32_t OUTSIDE_FRAMES = 5;

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

void writePictureBmp(const std::string& path, Rgb colour) {
    BmpFixture bmp;
    bmp.width = 4;
    bmp.height = 4;
    bmp.pixel = [colour](int32_t, int32_t) { return colour; };
    writeBytes(path, buildBmp(bmp));
}

void removeTree(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : namesIn(path)) removeTree(path + "/" + name);
        ::rmdir(path.c_str());
    } else {
        std::remove(path.c_str());
    }
}

// The folders, a renderer context on a frame of its own and a scene state
// without a graphics context, made once for the run.
struct Harness {
    Harness() : frame(320 * 240, 0) {
        char pattern[] = "/tmp/scene-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        top = pattern;
        folder = top + "/in";
        if (::mkdir(folder.c_str(), 0700) != 0 || ::mkdir((folder + "/sub").c_str(), 0700) != 0) std::abort();
        for (const std::string& at : {folder, folder + "/sub"}) {
            writeSquareObject(at + "/a.vxm", 2);
            writeBytes(at + "/b.vxm", TEXT_TRIANGLE);
        }
        writePictureBmp(folder + "/t.bmp", Rgb{0, 0xFF, 0});
        const uint32_t blue[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};  // B, G, R, A in memory
        if (savePngRgba((folder + "/t.png").c_str(), blue, 2, 2) != 1) std::abort();
        if (::mkfifo((folder + "/pipe").c_str(), 0600) != 0) std::abort();
        writeSquareObject(top + "/outside.vxm", OUTSIDE_FRAMES);
        writePictureBmp(top + "/outside.bmp", Rgb{0xFF, 0, 0});
        topNames = namesIn(top);
        folderNames = namesIn(folder);
        folderNames.insert("scene.txt");

        if (createScreenContext(320, 240, frame.data()) != 1) std::abort();
        scene = new Vantrel3D(nullptr);
    }
    ~Harness() {
        delete scene;
        shutdownRenderer();
        removeTree(top);
    }

    std::vector<uint16_t> frame;
    std::string top, folder;
    std::set<std::string> topNames, folderNames;
    Vantrel3D* scene = nullptr;
};

Harness& harness() {
    static Harness h;
    return h;
}

int32_t displayListsInUse(const GLContext* c) {
    int32_t used = 0;
    for (int i = 0; i < MAX_DISPLAY_LISTS; ++i)
        if (c->list_table[i] != nullptr) ++used;
    return used;
}

bool isOutsideTexture(GLContext* c, int32_t id) {
    const TextureObject* t = findTextureObject(c, id);
    return t != nullptr && t->levels[0].pixels != nullptr && t->levels[0].pixels[0] == OUTSIDE_RED;
}

// "" when the invariants hold for this input, else what broke.
std::string checkSceneReader(const uint8_t* data, size_t size) {
    Harness& h = harness();
    GLContext* c = currentContext;
    writeBytes(h.folder + "/scene.txt", std::string(reinterpret_cast<const char*>(data), size));
    const bool isScene = size >= 4 && std::memcmp(data, ";VXW", 4) == 0;
    const int texturesBefore = textureObjectCount(c);
    const int32_t listsBefore = displayListsInUse(c);

    const std::string path = h.folder + "/scene.txt";
    const int result = h.scene->loadObject(path.c_str(), 7);
    const ObjectSlot& s = *h.scene->slot(7);
    if (isScene && (result != 1 || s.isScene != 1 || s.exists != 1)) return "a scene did not load as one";
    if (s.textureIds.count < 0 || s.textureIds.count > SCENE_MAX_ENTRIES) return "texture count past the cap";
    if (s.meshes.count < 0 || s.meshes.count > SCENE_MAX_ENTRIES) return "part count past the cap";
    for (int32_t k = 0; k < s.textureIds.count; ++k) {
        const int32_t id = s.textureIds.data[k];
        if (id != 0 && findTextureObject(c, id) == nullptr) return "a texture id names no texture";
        if (id != 0 && isOutsideTexture(c, id)) return "a texture came from outside the folder";
    }
    if (!isScene) {
        // The input itself is the object file.
        if (s.meshes.count != 1 || s.exists != result || s.isScene != 0) return "a plain load left another slot";
        if (result == 0 && s.meshes.data[0].frames.count != 0) return "a failed plain load left frames";
    }
    for (int32_t k = 0; isScene && k < s.meshes.count; ++k) {
        const int32_t frames = s.meshes.data[k].frames.count;
        if (frames == OUTSIDE_FRAMES) return "a part came from outside the folder";
        if (frames != 0 && frames != 1 && frames != 2) return "a part that no file of the folder holds";
        if (s.meshes.data[k].compiled != 1 && frames != 0) return "a part was left uncompiled";
    }
    if (namesIn(h.folder) != h.folderNames || namesIn(h.top) != h.topNames) return "a file appeared or went";

    h.scene->clearSlot(7);
    if (textureObjectCount(c) != texturesBefore) return "emptying the slot kept textures";
    if (displayListsInUse(c) != listsBefore) return "emptying the slot kept display lists";
    return "";
}

}  // namespace

// In a fuzzing build every input comes from libFuzzer; elsewhere the replay
// test feeds it the committed corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = checkSceneReader(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
