// A scene that exists only inside the data archive: the program's name is
// resolved once, the unpacked copy read as it is, and the parts and images
// looked up in the folder of the name the program gave.
#include "engine3d/object_loading.h"
#include "files/archive.h"
#include "renderer/context.h"
#include "tests/engine3d/scene_files.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/files/file_test_support.h"
#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ArchivedScene : public SceneTest {
protected:
    ScratchFolder scratch;
};

TEST_F(ArchivedScene, PartsAndImagesComeThroughTheGivenNamesFolder) {
    // A 2 x 2 picture, small enough for one stored block.
    const std::string picture = writePicture("p.bmp", 2, 2, [](int32_t, int32_t) { return uint16_t(0x07E0); });
    const std::vector<uint8_t> pictureBytes = readFile(picture);
    ASSERT_LT(pictureBytes.size(), 200u);
    PrimaryArchive archive({
        {"scene.txt", literalBlock(";VXW\n[textures]\ncount=1\n1=p.bmp\n"
                                   "[objects]\ncount=3\n1=tri.vxm\n2=real.vxm\n3=gone.vxm\n")},
        {"tri.vxm", literalBlock(TEXT_TRIANGLE)},
        {"p.bmp", literalBlock(std::string(pictureBytes.begin(), pictureBytes.end()))},
    });
    // Only the level folder holds real.vxm: an unpack folder's name would
    // not find it.
    makeFolder("level");
    writeSquareObject("level/real.vxm", 2);

    // As the load command calls it: the program's name resolved once.
    const char* given = "level/scene.txt";
    char resolved[SCENE_PATH_CAPACITY];
    std::strcpy(resolved, given);
    std::string log;
    int result = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(resolveArchiveFile(primaryArchive, resolved, resolved), 1);
    const std::string unpacked = resolved;
    EXPECT_NE(unpacked, given);
    result = scene->loadObject(resolved, 1, given);
    log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 1) << log;

    const ObjectSlot& s = *scene->slot(1);
    EXPECT_EQ(s.isScene, 1);
    ASSERT_EQ(s.textureIds.count, 1);
    EXPECT_NE(s.textureIds.data[0], 0) << log;
    ASSERT_EQ(s.meshes.count, 3);
    EXPECT_EQ(s.meshes.data[0].frames.count, 1) << log;
    EXPECT_EQ(s.meshes.data[1].frames.count, 2) << log;
    EXPECT_EQ(s.meshes.data[2].frames.count, 0);
    EXPECT_NE(log.find("gone.vxm"), std::string::npos) << log;
    // The later lookups deleted the scene's unpacked copy.
    EXPECT_FALSE(fileExists(unpacked));
}

}  // namespace
