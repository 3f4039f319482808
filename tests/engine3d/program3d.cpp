// A program built on the runtime that drives the 3D engine through the
// language's 3D commands alone, for black-box tests on the console stand-in.
// It reads "ship.vxm" and the scene "level.txt" (with its parts and picture)
// from its folder and presents five frames:
//  1. set-up, camera, a light switched on and off again, fog, the ship;
//  2. the scene with its moving part blended half-way between frames 0 and 1;
//  3. the same with fog off;
//  4. a ray picked against the ship (printed), a cube built with the mesh
//     commands, saved, reloaded, counted and every face printed, then drawn
//     moved and turned beside the ship;
//  5. the ship again with the debug views of three collision queries.
#include "engine3d/commands_3d.h"
#include "runtime/errors.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"

#include <cstdio>
#include <initializer_list>

namespace {

constexpr double SHIP = 1, LEVEL = 2, BUILT = 3, RELOADED = 4;

void startFrame() {
    cmdSetup3d(1, 1000, 60);
    cmdCamera(0, 0, 10, 0, 0, 0);
}

// Four sides as one strip, then top and bottom as strips of their own,
// every face wound clockwise seen from outside.
void buildCube(double n, double h) {
    cmdMeshBegin(n);
    const double sides[10][3] = {{-h, -h, h}, {-h, h, h}, {h, -h, h},   {h, h, h},   {h, -h, -h},
                                 {h, h, -h},  {-h, -h, -h}, {-h, h, -h}, {-h, -h, h}, {-h, h, h}};
    for (const auto& p : sides) cmdMeshAddVertex(p[0], p[1], p[2], 0, 0, 0x00FFFF);
    cmdMeshNewGroup();
    const double top[4][3] = {{h, h, h}, {-h, h, h}, {h, h, -h}, {-h, h, -h}};
    for (const auto& p : top) cmdMeshAddVertex(p[0], p[1], p[2], 0.5, 0.25, 0xFF00FF);
    cmdMeshNewGroup();
    const double bottom[4][3] = {{-h, -h, -h}, {-h, -h, h}, {h, -h, -h}, {h, -h, h}};
    for (const auto& p : bottom) cmdMeshAddVertex(p[0], p[1], p[2], 0.75, 1, 0xFFFF00);
    cmdMeshEnd();
}

void run() {
    // 1
    startFrame();
    cmdLight(0, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 180);
    cmdLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
    cmdFog(0x808080, 0, 0, 0);
    cmdLoadObject(RtText("ship.vxm").get(), SHIP);
    cmdDrawObject(SHIP, 0);
    presentFrame();

    // 2 and 3: fog changes no pixel.
    cmdLoadObject(RtText("level.txt").get(), LEVEL);
    for (double fog : {0x808080 * 1.0, 4294967295.0}) {
        startFrame();
        cmdFog(fog, 0, 0, 0);
        cmdDrawObjectBlend(LEVEL, 0, 1, 0.5, 1);
        presentFrame();
    }

    // 4
    startFrame();
    std::printf("pick %.6f\n", cmdCollideRay(SHIP, 0, 0.6, 0.4, 20, 0, 0, -1));
    buildCube(BUILT, 0.75);
    cmdSaveObject(RtText("built.vxm").get(), BUILT);
    cmdLoadObject(RtText("built.vxm").get(), RELOADED);
    const double faces = cmdCountFaces(RELOADED);
    std::printf("faces %.0f %.0f\n", cmdCountFaces(BUILT), faces);
    NumArray face;
    for (double i = 0; i < faces; ++i) {
        cmdGetFace(RELOADED, 0, i, face);
        std::printf("face %.0f", i);
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 9; ++j) std::printf(" %.6f", *face.element(c, j));
        std::printf("\n");
    }
    cmdPushTransform();
    cmdTranslate(-2.5, 1.5, 0);
    cmdRotate(30, 0, 1, 0);
    cmdDrawObject(RELOADED, 0);
    cmdPopTransform();
    cmdDrawObject(SHIP, 0);
    presentFrame();

    // 5
    startFrame();
    cmdDrawObject(SHIP, 0);
    debugSetting = 1;
    std::printf("sphere %.0f\n", cmdCollideSphere(SHIP, 0, 0.5, 0.6, 0.4, 1));
    std::printf("box %.0f\n", cmdCollideBox(SHIP, 0, -3, -2, 0, 1, 1));
    std::printf("ray %.6f\n", cmdCollideRay(SHIP, 0, -3, -0.3, 3, 1, 0, -1));
    debugSetting = 0;
    presentFrame();
}

}  // namespace

void gameEntry(const char* commandLine) {
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    fullScreenSetting = 0;
    debugSetting = 0;
    mouseSetting = 0;
    initRuntime(0, "program3d");
    sourcePosition = 0;
    errorPosition = 0;
    runtimeErrorCode = 0;
    run();
    endProgram();
}
