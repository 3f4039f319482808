#include "runtime/lifecycle.h"

#include "files/archive.h"
#include "files/unpack_folder.h"

#include <cstdio>

void shutdownRuntime() {
    std::puts("shutdown");
    std::fflush(stdout);

    releaseArchiveSlot(secondaryArchive);
    releaseArchiveSlot(primaryArchive);
    // The host's private folder of unpacked entries goes with the slots.
    removeUnpackFolder();
}
