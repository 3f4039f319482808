// Loading object files and scene files into slots, and saving a slot's
// mesh: what a slot holds afterwards, the textures a scene makes and
// releases, counts and texture numbers as the file spells them, entries that
// are missing, too long or outside the scene's folder, and saves that fail.
#include "engine3d/object_loading.h"
#include "renderer/context.h"
#include "tests/engine3d/scene_files.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/files/scratch_folder.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

template <typename Body>
std::string printedBy(Body body) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string textOfFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ObjectLoading : public SceneTest {
protected:
    int load(const std::string& path, int32_t n = 1) {
        int result = 0;
        log = printedBy([&] { result = scene->loadObject(path.c_str(), n); });
        return result;
    }
    // Loads a scene of that text from scene.txt into slot 1.
    int loadScene(const std::string& text) {
        writeFile("scene.txt", text);
        return load("scene.txt");
    }
    ObjectSlot& slot1() { return *scene->slot(1); }
    int textures() const { return textureObjectCount(getCurrentContext()); }
    // A BMP at that path (relative to the current folder).
    void picture(const std::string& path, uint16_t (*pixel)(int32_t x, int32_t y)) {
        writeFile(path, readFile(writePicture("picture.bmp", 8, 8, pixel)));
    }

    ScratchFolder scratch;
    std::string log;
};

struct PlainCase {
    const char* what;
    void (*write)(const std::string& path);  // null: no file
    int result;
};

TEST_F(ObjectLoading, PlainObjectFiles) {
    const PlainCase cases[] = {
        {"two-frame square", [](const std::string& p) { writeSquareObject(p, 2); }, 1},
        {"text form", [](const std::string& p) { writeFile(p, TEXT_TRIANGLE); }, 1},
        {"text form without its last number",
         [](const std::string& p) { writeFile(p, std::string(TEXT_TRIANGLE, std::strlen(TEXT_TRIANGLE) - 1)); }, 0},
        {"frame 0 only a primitive code", writeMarkerOnlyObject, 1},
        {"no frames", writeFramelessObject, 0},
        {"not an object file", [](const std::string& p) { writeFile(p, "garbage that is no mesh"); }, 0},
        {"missing", nullptr, 0},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("obj.vxm");
        if (c.write != nullptr) c.write("obj.vxm");
        // A scene held before goes first, textures and all.
        picture("t.bmp", [](int32_t, int32_t) { return uint16_t(0x07E0); });
        const int before = textures();
        ASSERT_EQ(loadScene(";VXW\n[textures]\ncount=1\n1=t.bmp\n"), 1);
        ASSERT_NE(slot1().textureIds.data[0], 0);
        ASSERT_EQ(load("obj.vxm"), c.result) << log;
        EXPECT_EQ(slot1().exists, c.result);
        EXPECT_EQ(slot1().isScene, 0);
        EXPECT_EQ(slot1().textureIds.count, 0);
        EXPECT_EQ(textures(), before);
        ASSERT_EQ(slot1().meshes.count, 1);
        const MeshObjectX& mesh = slot1().meshes.data[0];
        if (c.result == 1) {
            EXPECT_EQ(mesh.compiled, 1);
            EXPECT_GT(mesh.frames.data[0].packed.count, 0);
        } else {
            EXPECT_EQ(mesh.frames.count, 0) << "a failed load leaves one empty mesh";
        }
    }
}

TEST_F(ObjectLoading, PlainObjectIsBoundedFrameByFrame) {
    writeSquareObject("obj.vxm", 3, 2.0f);
    ASSERT_EQ(load("obj.vxm"), 1);
    const MeshObjectX& mesh = slot1().meshes.data[0];
    ASSERT_EQ(mesh.frames.count, 3);
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_NEAR(mesh.frames.data[f].centre[2], float(f), 0.05f) << f;
        EXPECT_NEAR(mesh.frames.data[f].radius, 2.0f * std::sqrt(2.0f), 0.1f) << f;
    }
}

TEST_F(ObjectLoading, SlotsOutsideTheTableDoNothing) {
    writeSquareObject("obj.vxm");
    for (int32_t n : {-1, SCENE_SLOT_COUNT, INT32_MIN}) {
        EXPECT_EQ(load("obj.vxm", n), 0);
        EXPECT_EQ(scene->saveObject("out.vxm", n), 0);
    }
    EXPECT_FALSE(fileExists("out.vxm"));
}

// Two textures and four parts, each naming its texture a different way.
TEST_F(ObjectLoading, SceneWithTexturesAndParts) {
    makeFolder("data");
    makeFolder("data/level");
    picture("data/level/red.bmp",
            [](int32_t x, int32_t) { return x < 4 ? colourToRgb565(DEFAULT_COLOUR_KEY) : uint16_t(0xF800); });
    picture("data/level/blue.bmp", [](int32_t, int32_t) { return uint16_t(0x001F); });
    writeSquareObject("data/level/a.vxm", 1, 1.0f);
    writeSquareObject("data/level/b.vxm", 3, 2.0f);
    writeFile("data/level/scene.txt",
              ";VXW scene\r\n[Textures]\r\ncount = 2\r\n1=red.bmp\r\n2=blue.bmp\r\n"
              "[objects]\r\nCOUNT=5\r\n1=a.vxm\r\n1ta=0\r\n2=b.vxm\r\n2TA=1\r\n2tb=2\r\n3=a.vxm\r\n3ta=2\r\n"
              "4=b.vxm\r\n4ta=-1\r\n4tb=-3\r\n5=a.vxm\r\n5ta=7\r\n");
    const int before = textures();
    ASSERT_EQ(load("data/level/scene.txt"), 1) << log;
    EXPECT_EQ(log, "");
    ObjectSlot& s = slot1();
    EXPECT_EQ(s.exists, 1);
    EXPECT_EQ(s.isScene, 1);
    ASSERT_EQ(s.textureIds.count, 2);
    EXPECT_EQ(textures(), before + 2);
    EXPECT_NE(s.textureIds.data[0], 0);
    EXPECT_NE(s.textureIds.data[1], 0);
    EXPECT_NE(s.textureIds.data[0], s.textureIds.data[1]);
    // Key pixels come out black; the rest keeps its colour.
    const std::vector<uint16_t> red = texels(uint32_t(s.textureIds.data[0]));
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[255], 0xF800);
    EXPECT_EQ(texels(uint32_t(s.textureIds.data[1]))[128], 0x001F);

    ASSERT_EQ(s.meshes.count, 5);
    const int32_t frames[] = {1, 3, 1, 3, 1};
    const int32_t ta[] = {0, 0, 1, -1, 6};
    const int32_t tb[] = {0, 1, 0, -3, 0};
    for (int32_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const MeshObjectX& m = s.meshes.data[k];
        ASSERT_EQ(m.frames.count, frames[k]);
        EXPECT_EQ(m.compiled, 1);
        EXPECT_GT(m.frames.data[0].radius, 1.0f);
        EXPECT_EQ(m.ta, ta[k]);
        EXPECT_EQ(m.tb, tb[k]);
    }
    scene->clearSlot(1);
    EXPECT_EQ(textures(), before);
}

// Scene pictures are keyed with the graphics context's sprite key, or the
// default key for a scene state without a context.
TEST_F(ObjectLoading, PicturesAreKeyedWithTheSpriteKey) {
    picture("t.bmp", [](int32_t x, int32_t) {
        return x < 4 ? colourToRgb565(DEFAULT_COLOUR_KEY) : uint16_t(0x07E0);
    });
    writeFile("scene.txt", ";VXW\n[textures]\ncount=1\n1=t.bmp\n");
    g->spriteColourKey = 0x00FF00;  // the picture's green, widened
    ASSERT_EQ(load("scene.txt"), 1);
    std::vector<uint16_t> t = texels(uint32_t(slot1().textureIds.data[0]));
    EXPECT_EQ(t[0], colourToRgb565(DEFAULT_COLOUR_KEY));
    EXPECT_EQ(t[255], 0);

    Vantrel3D bare(nullptr);
    ASSERT_EQ(bare.loadObject("scene.txt", 2), 1);
    t = texels(uint32_t(bare.slot(2)->textureIds.data[0]));
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 0x07E0);
}

struct CountCase {
    const char* count;  // null: no count key
    int32_t read;
    bool capped;
};

TEST_F(ObjectLoading, CountsAreNarrowedAndCapped) {
    const CountCase cases[] = {
        {"2.9", 2, false},  {"-5", 0, false},   {"1e300", SCENE_MAX_ENTRIES, true},
        {"99999", SCENE_MAX_ENTRIES, true},     {"4096", SCENE_MAX_ENTRIES, false},
        {"nan", 0, false},  {"-1e300", 0, false}, {"ten", 0, false},
        {nullptr, 0, false},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.count != nullptr ? c.count : "no key");
        const std::string line = c.count != nullptr ? std::string("count=") + c.count + "\n" : "";
        ASSERT_EQ(loadScene(";VXW\n[textures]\n" + line + "[objects]\n" + line), 1);
        EXPECT_EQ(slot1().textureIds.count, c.read);
        EXPECT_EQ(slot1().meshes.count, c.read);
        for (int32_t k = 0; k < slot1().textureIds.count; ++k) ASSERT_EQ(slot1().textureIds.data[k], 0);
        EXPECT_EQ(countOf(log, " cut to "), c.capped ? 2u : 0u) << log;
        if (c.capped) {
            EXPECT_NE(log.find("scene [textures] count " + std::string(c.count) + " cut to 4096\n"),
                      std::string::npos) << log;
        }
        EXPECT_EQ(log.find("NO_DATA"), std::string::npos) << "an unnamed entry is never looked up";
    }
}

TEST_F(ObjectLoading, MissingKeysImagesAndPartsLeaveEmptyEntries) {
    writeSquareObject("a.vxm");
    writeFile("junk.bmp", "not a picture");
    ASSERT_EQ(loadScene(";VXW\n[textures]\ncount=3\n1=gone.bmp\n3=junk.bmp\n"
                        "[objects]\ncount=4\n1=gone.vxm\n3=a.vxm\n4=junk.bmp\n"),
              1);
    EXPECT_EQ(log.find("NO_DATA"), std::string::npos) << log;
    EXPECT_NE(log.find("gone.bmp"), std::string::npos) << log;
    ObjectSlot& s = slot1();
    EXPECT_EQ(s.exists, 1);
    ASSERT_EQ(s.textureIds.count, 3);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(s.textureIds.data[k], 0) << k;
    ASSERT_EQ(s.meshes.count, 4);
    const int32_t frames[] = {0, 0, 1, 0};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(s.meshes.data[k].frames.count, frames[k]) << k;
}

TEST_F(ObjectLoading, SceneWithoutObjectsSection) {
    for (const char* text : {";VXW", ";VXW\n[textures]\ncount=0\n", ";VXW\n[objects]\n1=a.vxm\n"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(loadScene(text), 1);
        EXPECT_EQ(slot1().exists, 1);
        EXPECT_EQ(slot1().isScene, 1);
        EXPECT_EQ(slot1().meshes.count, 0);
        EXPECT_EQ(slot1().textureIds.count, 0);
    }
    // Three of the four bytes are no scene: the object reader fails on them.
    writeFile("short.txt", ";VX");
    EXPECT_EQ(load("short.txt"), 0);
    EXPECT_EQ(slot1().isScene, 0);
}

// A key or section given twice: the first one counts, as the INI commands
// read it.
TEST_F(ObjectLoading, TheFirstOfARepeatedKeyOrSectionCounts) {
    writeSquareObject("a.vxm", 1);
    writeSquareObject("b.vxm", 3);
    ASSERT_EQ(loadScene(";VXW\n[objects]\ncount=2\n1=a.vxm\n1=b.vxm\n1TA=2\n1ta=3\n2=b.vxm\n"
                        "[OBJECTS]\ncount=1\n2=a.vxm\n2ta=5\n"),
              1);
    ASSERT_EQ(slot1().meshes.count, 2);
    EXPECT_EQ(slot1().meshes.data[0].frames.count, 1);
    EXPECT_EQ(slot1().meshes.data[0].ta, 1);
    EXPECT_EQ(slot1().meshes.data[1].frames.count, 3);
    // Not the second section's 5: a missing number reads 0, the first texture.
    EXPECT_EQ(slot1().meshes.data[1].ta, 0);
}

// A scene file at the size cap is read; one byte more and the slot stays
// empty, with one line.
TEST_F(ObjectLoading, SceneFilesLongerThanTheCapAreNotRead) {
    writeSquareObject("a.vxm");
    const std::string head = ";VXW\n[objects]\ncount=1\n1=a.vxm\n";
    std::string text = head + std::string(size_t(SCENE_MAX_FILE_BYTES) - head.size() - 1, ';') + "\n";
    ASSERT_EQ(text.size(), size_t(SCENE_MAX_FILE_BYTES));
    ASSERT_EQ(loadScene(text), 1) << log;
    EXPECT_EQ(slot1().meshes.count, 1);
    ASSERT_EQ(loadScene(text + "\n"), 0);
    EXPECT_EQ(log, "scene file too long: 131073 bytes, the most is 131072\n");
    EXPECT_EQ(slot1().exists, 0);
    EXPECT_EQ(slot1().meshes.count, 0);
}

// Where a scene's parts are looked for: through the last separator of the
// scene's name, either kind ('\\' is part of a file name on this system).
TEST_F(ObjectLoading, PartsAreLookedUpInTheScenesFolder) {
    EXPECT_EQ(sceneFolder("data/level/scene.txt"), "data/level/");
    EXPECT_EQ(sceneFolder("scene.txt"), "");
    EXPECT_EQ(sceneFolder("a\\b/c\\scene.txt"), "a\\b/c\\");
    EXPECT_EQ(sceneFolder("data/"), "data/");

    makeFolder("data");
    writeSquareObject("data/a.vxm", 2);
    writeSquareObject("a.vxm", 1);
    writeSquareObject("data\\a.vxm", 3);
    const std::string text = ";VXW\n[objects]\ncount=1\n1=a.vxm\n";
    const struct {
        const char* scene;
        int32_t frames;
    } cases[] = {{"data/scene.txt", 2}, {"scene.txt", 1}, {"data\\scene.txt", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        writeFile(c.scene, text);
        ASSERT_EQ(load(c.scene), 1);
        ASSERT_EQ(slot1().meshes.count, 1);
        EXPECT_EQ(slot1().meshes.data[0].frames.count, c.frames);
    }
}

// A path of 1023 characters is read; one more and the entry is skipped,
// never cut to another file's name.
TEST_F(ObjectLoading, PathsUpToTheBufferAreReadLongerOnesSkipped) {
    // The scene sits in folders whose names make up most of the length
    // (an INI line holds at most 1024 bytes, so the value alone cannot).
    const std::string component(200, 'd');
    std::string folder;
    for (int i = 0; i < 4; ++i) {
        folder += component + "/";
        makeFolder(folder);
    }
    const std::string fits = std::string(1023 - folder.size() - 4, 'x') + ".vxm";
    ASSERT_EQ(folder.size() + fits.size(), 1023u);
    writeSquareObject(folder + fits, 2);
    // Cut to 1023 characters it would name the first file.
    const std::string longer = fits + "m";
    writeFile(folder + "scene.txt", ";VXW\n[objects]\ncount=2\n1=" + fits + "\n2=" + longer + "\n");
    ASSERT_EQ(load(folder + "scene.txt"), 1) << log;
    ASSERT_EQ(slot1().meshes.count, 2);
    EXPECT_EQ(slot1().meshes.data[0].frames.count, 2);
    EXPECT_EQ(slot1().meshes.data[1].frames.count, 0);
    EXPECT_EQ(log, "scene entry skipped: path longer than 1023 characters: " + longer + "\n");
}

struct SkipCase {
    const char* value;
    const char* why;  // null: read as a path
};

// Entries that would leave the folder, or name what never ends or blocks
// when read, are skipped with one line each.
TEST_F(ObjectLoading, EntriesOutsideTheFolderOrNotRegularFilesAreSkipped) {
    makeFolder("inner");
    makeFolder("inner/sub");
    writeSquareObject("a.vxm");
    writeSquareObject("inner/sub/a.vxm");
    writeSquareObject("inner/..a.vxm");
    ASSERT_EQ(::mkfifo("inner/pipe.vxm", 0600), 0);
    const SkipCase cases[] = {
        {"../a.vxm", "path outside the scene's folder"},
        {"sub/../../a.vxm", "path outside the scene's folder"},
        {"sub\\..\\..\\a.vxm", "path outside the scene's folder"},
        {"..", "path outside the scene's folder"},
        {"/dev/zero", "absolute path"},
        {"\\a.vxm", "absolute path"},
        {"pipe.vxm", "not a regular file"},
        {"PIPE.VXM", "not a regular file"},  // the resolver would fold the case and open the pipe
        {"sub", "not a regular file"},
        {"..a.vxm", nullptr},
        {"sub/a.vxm", nullptr},
        {"./sub/a.vxm", nullptr},
    };
    std::string text = ";VXW\n[textures]\ncount=1\n1=pipe.vxm\n[objects]\ncount=" + std::to_string(std::size(cases)) + "\n";
    for (size_t k = 0; k < std::size(cases); ++k) text += std::to_string(k + 1) + "=" + cases[k].value + "\n";
    writeFile("inner/scene.txt", text);
    ASSERT_EQ(load("inner/scene.txt"), 1);
    ASSERT_EQ(slot1().meshes.count, int32_t(std::size(cases)));
    EXPECT_EQ(slot1().textureIds.data[0], 0);
    EXPECT_EQ(countOf(log, "scene entry skipped: "), 10u) << log;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const SkipCase& c = cases[k];
        SCOPED_TRACE(c.value);
        EXPECT_EQ(slot1().meshes.data[k].frames.count, c.why != nullptr ? 0 : 1);
        if (c.why != nullptr) {
            EXPECT_NE(log.find(std::string("scene entry skipped: ") + c.why), std::string::npos);
        }
    }
}

// Six hundred parts: the mesh array grows past its first block while it is
// filled only once, so every part keeps the bounds it was given.
TEST_F(ObjectLoading, ManyPartsKeepTheirBounds) {
    writeSquareObject("a.vxm", 1, 3.0f);
    std::string text = ";VXW\n[objects]\ncount=600\n";
    for (int k = 1; k <= 600; ++k) text += std::to_string(k) + "=a.vxm\n";
    ASSERT_EQ(loadScene(text), 1);
    ASSERT_EQ(slot1().meshes.count, 600);
    for (int32_t k = 0; k < 600; ++k)
        ASSERT_NEAR(slot1().meshes.data[k].frames.data[0].radius, 3.0f * std::sqrt(2.0f), 0.1f) << k;
}

TEST_F(ObjectLoading, SavedObjectLoadsBackAlike) {
    writeSquareObject("a.vxm", 2);
    ASSERT_EQ(load("a.vxm"), 1);
    ASSERT_EQ(scene->saveObject("out.vxm", 1), 1);
    EXPECT_EQ(readFile("out.vxm"), readFile("a.vxm"));

    // A scene writes its first part.
    writeSquareObject("b.vxm", 3);
    ASSERT_EQ(loadScene(";VXW\n[objects]\ncount=2\n1=b.vxm\n2=a.vxm\n"), 1);
    ASSERT_EQ(scene->saveObject("out.vxm", 1), 1);
    EXPECT_EQ(readFile("out.vxm"), readFile("b.vxm"));
}

TEST_F(ObjectLoading, SlotsWithoutAMeshAreNotSaved) {
    writeFile("keep.vxm", "old");
    writeFile("bad.vxm", "not a mesh");
    const struct {
        const char* what;
        std::string scene;  // empty: load bad.vxm
    } cases[] = {
        {"empty slot", ""},
        {"scene without parts", ";VXW\n"},
        {"scene whose first part did not load", ";VXW\n[objects]\ncount=2\n1=gone.vxm\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scene.empty()) {
            load("bad.vxm");
        } else {
            ASSERT_EQ(loadScene(c.scene), 1);
        }
        int result = -1;
        const std::string printed = printedBy([&] { result = scene->saveObject("keep.vxm", 1); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(printed, "can't save object 1: it holds no mesh\n");
        EXPECT_EQ(textOfFile("keep.vxm"), "old");
    }
}

TEST_F(ObjectLoading, AFailedSaveKeepsTheOldFile) {
    writeSquareObject("a.vxm", 4);
    ASSERT_EQ(load("a.vxm"), 1);
    writeFile("keep.vxm", "old");

    ForkedResult full = runWithDiskFullAt(64, [&] { _exit(scene->saveObject("keep.vxm", 1)); });
    EXPECT_TRUE(full.exited);
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out, "can't write to file: keep.vxm\n");
    EXPECT_EQ(textOfFile("keep.vxm"), "old");
    EXPECT_EQ(namesIn(scratch.path()), (std::set<std::string>{"a.vxm", "keep.vxm"}));

    ForkedResult killed = runKilledBeforeRename([&] { scene->saveObject("keep.vxm", 1); });
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(textOfFile("keep.vxm"), "old");

    printedBy([&] { EXPECT_EQ(scene->saveObject("no/such/folder/x.vxm", 1), 0); });
}

}  // namespace
