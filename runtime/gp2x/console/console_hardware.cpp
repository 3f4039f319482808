// The seam on the console itself: every call goes straight to the kernel.
#include "runtime/gp2x/hardware.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace hw {

// Wraps the virtual base of one mapped register block. Offsets are in bytes, so a 16-bit register
// needs an even offset and a 32-bit one a multiple of 4. Every access goes through volatile, so no
// read or write is cached in a register or dropped.
class RegisterBlock {
public:
    explicit RegisterBlock(volatile uint8_t* start) : base(start) {}
    volatile uint16_t* at16(uint32_t offset) const {
        return reinterpret_cast<volatile uint16_t*>(base + offset);
    }
    volatile uint32_t* at32(uint32_t offset) const {
        return reinterpret_cast<volatile uint32_t*>(base + offset);
    }
    // Only for printing: the base without volatile.
    const void* address() const { return const_cast<const uint8_t*>(base); }

private:
    volatile uint8_t* base;
};

// Thin wrappers: each returns what the kernel call returns, -1 with errno on failure.
int openDevice(const char* path, int flags) { return ::open(path, flags); }
ssize_t readDevice(int fd, void* buffer, size_t length) { return ::read(fd, buffer, length); }
int ioctlDevice(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int closeDevice(int fd) { return ::close(fd); }
int statPath(const char* path, struct stat* info) { return ::stat(path, info); }
// Device paths are used unchanged on the console.
std::string localPath(const char* path) { return path; }

// Returns the raw status of std::system, not the module's own result.
int loadMmuHackModule() { return std::system("/sbin/insmod mmuhack.o"); }

// The physical address is the mmap offset into memFd, so memFd must be a descriptor onto physical
// memory; MAP_FAILED becomes nullptr.
void* mapPhysical(int memFd, uint32_t physical, size_t length) {
    void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, memFd, static_cast<off_t>(physical));
    return at == MAP_FAILED ? nullptr : at;
}

RegisterBlock* mapRegisters(int memFd, uint32_t physical, size_t length) {
    void* at = mapPhysical(memFd, physical, length);
    // Register blocks live until the process ends, like their mappings.
    return at ? new RegisterBlock(static_cast<volatile uint8_t*>(at)) : nullptr;
}

const void* registerBlockAddress(const RegisterBlock* block) { return block->address(); }

uint16_t read16(RegisterBlock* block, uint32_t offset) { return *block->at16(offset); }
void write16(RegisterBlock* block, uint32_t offset, uint16_t value) { *block->at16(offset) = value; }
uint32_t read32(RegisterBlock* block, uint32_t offset) { return *block->at32(offset); }
void write32(RegisterBlock* block, uint32_t offset, uint32_t value) { *block->at32(offset) = value; }

int timeOfDay(struct timeval* now) { return ::gettimeofday(now, nullptr); }
int sleepFor(const struct timespec* length) { return ::nanosleep(length, nullptr); }
int sleepMicroseconds(unsigned microseconds) { return ::usleep(microseconds); }

void flushDataCache() {
#if defined(__arm__)
    // Drain the write buffer, clean and invalidate the data cache by set and
    // way (8 segments of 64 lines), then invalidate both caches.
    unsigned zero = 0;
    asm volatile("mcr p15, 0, %0, c7, c10, 4" : : "r"(zero) : "memory");
    for (unsigned segment = 0; segment < 8; ++segment) {
        for (unsigned line = 0; line < 64; ++line) {
            unsigned way = (line << 26) | (segment << 5);
            asm volatile("mcr p15, 0, %0, c7, c14, 2" : : "r"(way) : "memory");
        }
    }
    asm volatile("mcr p15, 0, %0, c7, c7, 0" : : "r"(zero) : "memory");
#else
    // A processor with coherent caches only needs the stores ordered.
    __sync_synchronize();
#endif
}

}  // namespace hw
