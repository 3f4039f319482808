#include "runtime/lifecycle.h"

#include "files/archive.h"
#include "files/unpack_folder.h"
#include "network/net_session.h"
#include "runtime/gp2x/gp2x_input.h"
#include "runtime/sound.h"

#include <cstdio>

void shutdownRuntime() {
    std::puts("shutdown");
    std::fflush(stdout);

    stopMusic();

    delete inputDevice;
    inputDevice = nullptr;

    if (soundSlots != nullptr) {
        // Array delete destroys the slots from the last to the first.
        delete[] soundSlots;
        soundSlots = nullptr;
    }
    delete soundDevice;
    soundDevice = nullptr;

    if (netSession != nullptr) {
        releaseNetSession(netSession);
        netSession = nullptr;
    }

    releaseArchiveSlot(secondaryArchive);
    releaseArchiveSlot(primaryArchive);
    // The host's private folder of unpacked entries goes with the slots.
    removeUnpackFolder();
}
