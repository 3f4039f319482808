// A program built on the runtime for black-box tests of start-up and END.
// The first argument chooses what it does after start-up.
#include "engine3d/scene_display_lists.h"
#include "engine3d/scene_state.h"
#include "engine3d/texture_selection_3d.h"
#include "files/file_channels.h"
#include "files/ini_store.h"
#include "files/line_file_cache.h"
#include "graphics2d/graphics_context.h"
#include "runtime/errors.h"
#include "runtime/exec_handover.h"
#include "runtime/gp2x/input_commands.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"
#include "runtime/system_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Stands for the game's own unit: its static set-up registers an exit-time
// handler after the runtime's.
struct GameUnit {
    GameUnit() { std::atexit([] { std::puts("game unit handler"); }); }
} gameUnit;

std::string wordAfterProgramName(const char* line) {
    std::string text(line);
    size_t first = text.find(' ');
    if (first == std::string::npos) return "";
    size_t second = text.find(' ', first + 1);
    return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

}  // namespace

void gameEntry(const char* commandLine) {
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    std::string mode = wordAfterProgramName(commandLineText.cStr());
    bool frames = mode == "frames" || mode == "frames-without-exit-combination";
    debugSetting = mode == "debug-error" || frames ? 1 : 0;
    initRuntime(0, "lifecycle");
    sourcePosition = 0;
    errorPosition = 0;
    runtimeErrorCode = 0;

    if (mode == "command-line") {
        std::printf("[%s]\n", commandLineText.cStr());
    } else if (mode == "exit-status") {
        std::exit(42);
    } else if (mode == "debug-error") {
        raiseRuntimeError(ERR_ARRAY_INDEX);
        endProgram();
    } else if (mode == "shutdown-twice") {
        shutdownRuntime();
        shutdownRuntime();
    } else if (mode == "run-instead") {
        // The program to run is the third word of the command line.
        std::string line(commandLineText.cStr());
        size_t from = line.find(' ', line.find(' ') + 1) + 1;
        RtText program(line.substr(from, line.find(' ', from) - from).c_str());
        runProgramInstead(program.get());
    } else if (mode == "fatal-error") {
        failWithRuntimeError(ERR_FILE_ACCESS);
    } else if (mode == "nested-error-in-exit") {
        // A fatal error raised inside END, which exit(42) entered.
        addPreExecHook([] {
            static bool raised = false;
            if (raised) return;
            raised = true;
            failWithRuntimeError(ERR_OUT_OF_RANGE);
        });
        std::exit(42);
    } else if (mode == "end-command") {
        endCommand();
    } else if (frames) {
        if (mode == "frames-without-exit-combination") setExitComboEnabled(0);
        // A code the END report shows unless a frame step stores another.
        runtimeErrorCode = ERR_OUT_OF_RANGE;
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(800)) {
            presentFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::puts("frames done");
    } else if (mode == "scene-state") {
        std::printf("scene3d %d, its context the graphics context %d, list table %d\n", scene3d != nullptr ? 1 : 0,
                    scene3d != nullptr && scene3d->context == graphicsContext ? 1 : 0,
                    meshDisplayListOps() == sceneDisplayListOps() ? 1 : 0);
        textureSelection3d = {4, 7, 9};
        scene3d->frameFlag = 5;
        // A compiled object still held when END closes the renderer.
        ObjectSlot& slot = *scene3d->slot(0);
        slot.meshes.add(MeshObjectX());
        FrameGroup& frame = addEmptyFrame(slot.meshes.data[0].frames);
        for (uint32_t colour : {MARKER_LIST, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu}) {
            RenderVertex e{};
            e.colour = colour;
            e.position[0] = float(frame.polygonStream.count);
            frame.polygonStream.add(e);
        }
        slot.meshes.data[0].packFrames();
        slot.meshes.data[0].compile();
        slot.exists = 1;
        presentFrame();
        std::printf("after a frame: selection %d %d %d, flag %d, lists %d\n", textureSelection3d.base,
                    textureSelection3d.second, textureSelection3d.parameter, scene3d->frameFlag,
                    slot.meshes.data[0].displayLists.count);
    } else if (mode == "files-left-open") {
        // Changes still in memory or in stream buffers when END hands over.
        RtText ini("handover.ini"), section("s"), key("k"), value("v"), text("kept");
        openIniFile(ini.get());
        putIniValue(section.get(), key.get(), value.get());
        writeLineFileText("handover.txt", 2, text.get());
        RtText channelFile("channel.bin");
        openFileChannel(0, channelFile.get(), 0);
        writeChannelString(0, text.get());
    }
    // The main part returned: END.
    endProgram();
}
