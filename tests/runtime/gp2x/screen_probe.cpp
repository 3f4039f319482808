// A program that drives the screen driver directly, so tests can see its log
// lines, its exit status and what the stand-in showed. The first argument
// names what it does.
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/upper_memory.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "nothing") == 0) return 0;
    if (std::strcmp(what, "upper") == 0) {
        upperMemInit();
        return 0;
    }
    gp2xScreen.open(0, 320, 240, 0);
    if (std::strcmp(what, "reopen") == 0) gp2xScreen.open(0, 320, 240, 0);
    if (std::strcmp(what, "flip") == 0) {
        gp2xScreen.fillRect(0, 0, 320, 240, 0xF800);
        gp2xScreen.flip();
        gp2xScreen.fillRect(10, 10, 100, 50, 0x07E0);
        gp2xScreen.flip();
    }
    std::fprintf(stderr, "presented %u\n", hostPresentedCount());
    return 0;
}
