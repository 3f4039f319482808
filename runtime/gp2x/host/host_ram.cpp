#include "runtime/gp2x/host/host_ram.h"

#include "runtime/gp2x/host/host_log.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Ram {
    int fd = -1;
    uint8_t* view = nullptr;

    Ram() {
        fd = memfd_create("wobbet-console-ram", MFD_CLOEXEC);
        // On failure fd is -1 and view stays null, so hostRamAt then returns null for every
        // address.
        if (fd < 0 || ftruncate(fd, HOST_RAM_SIZE) != 0) {
            hostLog("cannot make the simulated RAM: %s", std::strerror(errno));
            if (fd >= 0) close(fd);
            fd = -1;
            return;
        }
        void* at = mmap(nullptr, HOST_RAM_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED) {
            hostLog("cannot map the simulated RAM: %s", std::strerror(errno));
            close(fd);
            fd = -1;
            return;
        }
        view = static_cast<uint8_t*>(at);
    }
};

Ram& ram() {
    // Made on first use and kept to the very end of the process, past every
    // exit-time handler that may still touch a frame buffer.
    static Ram* r = new Ram;
    return *r;
}

}  // namespace

int hostRamDescriptor() { return ram().fd; }

uint8_t* hostRamAt(uint64_t physical, uint64_t length) {
    Ram& r = ram();
    if (!r.view || physical < HOST_RAM_PHYSICAL) return nullptr;
    uint64_t offset = physical - HOST_RAM_PHYSICAL;
    // The check compares length with the room left instead of adding, so it cannot overflow. For
    // example, physical 0x3FFFFFF with length 2 gives offset 0x1FFFFFF, which leaves room 1, so
    // the result is null.
    if (offset > HOST_RAM_SIZE || length > HOST_RAM_SIZE - offset) return nullptr;
    return r.view + offset;
}
