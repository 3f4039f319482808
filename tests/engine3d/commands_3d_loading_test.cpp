// The load command's side of object loading: the program's name is resolved
// once (a scene inside the data archive then finds its parts through the
// folder of that name), and a name that does not resolve or does not fit
// leaves the slot as it was.
#include "engine3d/commands_3d.h"

#include "files/archive.h"
#include "tests/engine3d/scene_files.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/files/file_test_support.h"
#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LoadCommand : public SceneTest {
protected:
    ScratchFolder scratch;
};

TEST_F(LoadCommand, ArchivedSceneFindsItsPartsThroughTheProgramsFolder) {
    PrimaryArchive archive({
        {"scene.txt", literalBlock(";VXW\n[objects]\ncount=2\n1=tri.vxm\n2=real.vxm\n")},
        {"tri.vxm", literalBlock(TEXT_TRIANGLE)},
    });
    // real.vxm is only in the level folder, not in the unpack folder.
    makeFolder("level");
    writeSquareObject("level/real.vxm", 2);
    testing::internal::CaptureStdout();
    cmdLoadObject(RtText("level/scene.txt").get(), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    const ObjectSlot& s = *scene->slot(1);
    EXPECT_EQ(s.exists, 1) << log;
    EXPECT_EQ(s.isScene, 1);
    ASSERT_EQ(s.meshes.count, 2) << log;
    EXPECT_EQ(s.meshes.data[0].frames.count, 1) << log;
    EXPECT_EQ(s.meshes.data[1].frames.count, 2) << log;
    EXPECT_EQ(cmdCountFaces(1), 3);
}

TEST_F(LoadCommand, NameThatDoesNotResolveOrFitLeavesTheSlot) {
    writeSquareObject("square.vxm", 1);
    cmdLoadObject(RtText("square.vxm").get(), 2);
    ASSERT_EQ(scene->slot(2)->exists, 1);
    const MeshObjectX* mesh = scene->slot(2)->meshes.data;
    // 1024 characters: one more than a path holds.
    const std::string longName = std::string(1014, 'a') + "square.vxm";
    struct {
        std::string name, line;
    } rows[] = {{"missing.vxm", "can't open(0): missing.vxm\n"}, {longName, "object name too long: 1024 bytes\n"}};
    for (const auto& r : rows) {
        const std::string& name = r.name;
        SCOPED_TRACE(name.size());
        testing::internal::CaptureStdout();
        cmdLoadObject(RtText(name.c_str()).get(), 2);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(scene->slot(2)->exists, 1);
        EXPECT_EQ(scene->slot(2)->meshes.data, mesh);
        EXPECT_EQ(cmdCountFaces(2), 2);
        // The resolver's own lines, or only the command's when it never
        // gets the name.
        EXPECT_NE(log.find(r.line), std::string::npos) << log;
        if (name == longName) {
            EXPECT_EQ(log, r.line);
        }
    }
    // 1023 characters fit: the name is looked up (and is not there).
    testing::internal::CaptureStdout();
    cmdLoadObject(RtText((std::string(1013, 'a') + "square.vxm").c_str()).get(), 2);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("can't open"), std::string::npos) << log;
}

}  // namespace
