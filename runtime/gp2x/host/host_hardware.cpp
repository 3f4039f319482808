// The seam on a PC: the console's devices are simulated by the stand-in, its
// own files are looked up below the configured host root, and nothing of the
// host's own /dev or /etc is ever touched.
#include "runtime/gp2x/hardware.h"

#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_interrupt.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_ram.h"
#include "runtime/gp2x/host/host_registers.h"
#include "runtime/gp2x/host/host_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What each descriptor stands for. Reads and ioctls dispatch on it; File covers anything opened
// from the host tree other than /dev/hda.
enum class Kind { MmuHack, Memory, Gpio, Touchscreen, Drive, File };

// The one ioctl answered, and only on the drive. Its argument must hold DRIVE_IDENTITY_BYTES.
constexpr unsigned long DRIVE_IDENTITY_REQUEST = 0x307;
constexpr size_t DRIVE_IDENTITY_BYTES = 512;
// A touchscreen read gives pressure, x and y as 16-bit values in that order, with the remaining
// bytes zero.
constexpr size_t TOUCH_SAMPLE_BYTES = 16;

// Never destroyed: descriptors are closed by the last exit-time handler.
std::map<int, Kind>& kinds() {
    static auto* k = new std::map<int, Kind>;
    return *k;
}
// moduleLoaded records a simulated insmod. moduleGeneration is the settings generation it belongs
// to, so a reload of the settings forgets the load.
bool moduleLoaded = false;
uint32_t moduleGeneration = 0;

bool is(const char* path, const char* name) { return std::strcmp(path, name) == 0; }

// Whether /dev/mmuhack exists now. With Present it always does and with Missing it never does.
// With AfterInsmod it exists only after loadMmuHackModule has run under the current settings
// generation.
bool mmuHackThere() {
    uint32_t generation = hostSettingsGeneration();
    if (generation != moduleGeneration) {
        moduleGeneration = generation;
        moduleLoaded = false;
    }
    switch (hostSettings().mmuHack) {
        case MmuHackState::Present: return true;
        case MmuHackState::AfterInsmod: return moduleLoaded;
        case MmuHackState::Missing: return false;
    }
    // Reached only for a value outside the three states.
    return false;
}

// The simulated device a console path names, if any; there is false when
// the settings make it absent.
bool simulatedDevice(const char* path, Kind& kind, bool& there) {
    const HostSettings& s = hostSettings();
    // Each comma expression sets both outputs. An unlisted path leaves kind and there untouched
    // and returns false.
    if (is(path, "/dev/mmuhack")) kind = Kind::MmuHack, there = mmuHackThere();
    else if (is(path, "/dev/mem")) kind = Kind::Memory, there = s.devMem != DevMemState::Missing;
    else if (is(path, "/dev/GPIO")) kind = Kind::Gpio, there = !s.noGpio;
    else if (is(path, "/dev/touchscreen/wm97xx")) kind = Kind::Touchscreen, there = !s.noTouchscreen;
    else return false;
    return true;
}

int failWith(int error) {
    errno = error;
    return -1;
}

bool kindOf(int fd, Kind& kind) {
    auto at = kinds().find(fd);
    if (at == kinds().end()) return false;
    kind = at->second;
    return true;
}

// A memory descriptor duplicates the simulated RAM's descriptor, so mmap through it maps that RAM.
// The other devices get an eventfd, which only provides a distinct number, because readDevice
// answers those devices itself.
int openSimulated(Kind kind) {
    // Each simulated device gets a descriptor of its own, so that every
    // open and close pairs up as with real devices.
    int fd = kind == Kind::Memory ? fcntl(hostRamDescriptor(), F_DUPFD_CLOEXEC, 0) : eventfd(0, EFD_CLOEXEC);
    // A failed dup or eventfd returns -1, with errno set by that call.
    if (fd >= 0) kinds()[fd] = kind;
    return fd;
}

// Mapping needs a descriptor opened as /dev/mem (EBADF otherwise) and settings that do not make
// the memory unmappable (ENODEV).
bool memoryMappable(int memFd) {
    Kind kind;
    if (!kindOf(memFd, kind) || kind != Kind::Memory) {
        errno = EBADF;
        return false;
    }
    if (hostSettings().devMem == DevMemState::Unmappable) {
        errno = ENODEV;
        return false;
    }
    return true;
}

}  // namespace

namespace hw {

// Paths under /etc/, /dev/ or /usr/gp2x/, and /usr/gp2x itself, get the host root prefixed: root
// /tmp/c turns /etc/pointercal into /tmp/c/etc/pointercal. Other paths come back unchanged. A
// console path with no root configured gives the empty string.
std::string localPath(const char* path) {
    static const char* const consoleTrees[] = {"/etc/", "/dev/", "/usr/gp2x/"};
    bool console = is(path, "/usr/gp2x");
    for (const char* tree : consoleTrees) console = console || std::strncmp(path, tree, std::strlen(tree)) == 0;
    if (!console) return path;
    const std::string& root = hostSettings().root;
    return root.empty() ? std::string() : root + path;
}

int openDevice(const char* path, int flags) {
    // Reported before the presence check, so the open is seen even when the settings make GPIO
    // absent.
    if (is(path, "/dev/GPIO")) hostInputOpened();
    Kind kind;
    bool there = false;
    // Simulated paths never fall through to the host tree; an absent one fails with ENOENT.
    if (simulatedDevice(path, kind, there)) return there ? openSimulated(kind) : failWith(ENOENT);
    std::string local = localPath(path);
    if (local.empty()) return failWith(ENOENT);
    int fd = ::open(local.c_str(), flags | O_CLOEXEC);
    // Only /dev/hda is marked as the drive, which the identity ioctl requires.
    if (fd >= 0) kinds()[fd] = is(path, "/dev/hda") ? Kind::Drive : Kind::File;
    return fd;
}

ssize_t readDevice(int fd, void* buffer, size_t length) {
    hostEndIfInterrupted();
    Kind kind = Kind::File;
    // An unknown descriptor keeps File and goes to ::read, which reports its own error.
    kindOf(fd, kind);
    switch (kind) {
        case Kind::Gpio: {
            uint32_t word = hostButtonWord();
            // At most 4 bytes are copied; a shorter buffer gets the word's first bytes in host
            // byte order.
            size_t n = length < sizeof word ? length : sizeof word;
            std::memcpy(buffer, &word, n);
            return static_cast<ssize_t>(n);
        }
        case Kind::Touchscreen: {
            uint8_t sample[TOUCH_SAMPLE_BYTES] = {};
            TouchSample t = hostTouchSample();
            std::memcpy(sample, &t.pressure, 2);
            std::memcpy(sample + 2, &t.x, 2);
            std::memcpy(sample + 4, &t.y, 2);
            size_t n = length < sizeof sample ? length : sizeof sample;
            std::memcpy(buffer, sample, n);
            return static_cast<ssize_t>(n);
        }
        // /dev/mmuhack reads as end of file; /dev/mem can only be mapped.
        case Kind::MmuHack: return 0;
        case Kind::Memory: return failWith(EINVAL);
        case Kind::Drive:
        case Kind::File: return ::read(fd, buffer, length);
    }
    // Reached only for a Kind outside the enum.
    return failWith(EBADF);
}

int ioctlDevice(int fd, unsigned long request, void* argument) {
    Kind kind;
    if (!kindOf(fd, kind)) return failWith(EBADF);
    if (kind != Kind::Drive || request != DRIVE_IDENTITY_REQUEST) return failWith(ENOTTY);
    // The drive identity is the first 512 bytes of the file that stands for
    // the drive.
    uint8_t* identity = static_cast<uint8_t*>(argument);
    // Zeroed first, so a drive file shorter than 512 bytes leaves the rest zero. argument must
    // point to at least 512 bytes.
    std::memset(identity, 0, DRIVE_IDENTITY_BYTES);
    ssize_t n = ::pread(fd, identity, DRIVE_IDENTITY_BYTES, 0);
    // A short read still succeeds; only a pread error fails, with its errno.
    return n < 0 ? -1 : 0;
}

int closeDevice(int fd) {
    // The kind is forgotten before closing, so a reused descriptor number cannot inherit it.
    kinds().erase(fd);
    return ::close(fd);
}

int statPath(const char* path, struct stat* info) {
    Kind kind;
    bool there = false;
    if (simulatedDevice(path, kind, there)) {
        if (!there) return failWith(ENOENT);
        std::memset(info, 0, sizeof *info);
        // Simulated devices stat as character devices with mode 0666 and every other field zero.
        info->st_mode = S_IFCHR | 0666;
        return 0;
    }
    std::string local = localPath(path);
    if (local.empty()) return failWith(ENOENT);
    return ::stat(local.c_str(), info);
}

int loadMmuHackModule() {
    hostLog("\"/sbin/insmod mmuhack.o\" simulated");
    // Called first, so a settings reload since the last check clears an earlier load before this
    // one is recorded.
    mmuHackThere();
    if (hostSettings().mmuHack == MmuHackState::AfterInsmod) moduleLoaded = true;
    // A failed module load gives the shell's status for a failed command.
    return moduleLoaded || hostSettings().mmuHack == MmuHackState::Present ? 0 : 256;
}

void* mapPhysical(int memFd, uint32_t physical, size_t length) {
    if (!memoryMappable(memFd)) return nullptr;
    // The whole range must lie in simulated RAM; a zero length is refused too, as mmap refuses it.
    if (!hostRamAt(physical, length) || length == 0) {
        hostLog("mapping 0x%X (+%zu bytes) lies outside the simulated RAM", physical, length);
        errno = EINVAL;
        return nullptr;
    }
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t offset = physical - HOST_RAM_PHYSICAL;
    // mmap needs a page-aligned file offset, so the mapping starts at the page holding physical,
    // and the pointer is moved forward into it. With a 4096-byte page and offset 0x1234, the
    // mapping starts at 0x1000, spans length + 0x234 bytes, and the call returns it plus 0x234.
    size_t into = offset % page;
    void* at = ::mmap(nullptr, length + into, PROT_READ | PROT_WRITE, MAP_SHARED, memFd,
                      static_cast<off_t>(offset - into));
    return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at) + into;
}

RegisterBlock* mapRegisters(int memFd, uint32_t physical, size_t length) {
    if (!memoryMappable(memFd)) return nullptr;
    // Only an exact block start with a length within the block is recognised. Each block is a
    // single object, so every mapping of it returns the same pointer.
    if (physical == DISPLAY_PHYSICAL && length <= DISPLAY_BLOCK_SIZE) return &hostDisplayController();
    if (physical == BLITTER_PHYSICAL && length <= BLITTER_BLOCK_SIZE) return &hostBlitter();
    hostLog("no simulated registers at 0x%X (+%zu bytes)", physical, length);
    errno = EINVAL;
    return nullptr;
}

// Each wrapper calls the block's virtual member, so drivers make the same calls whichever block
// they mapped.
const void* registerBlockAddress(const RegisterBlock* block) { return block->address(); }
uint16_t read16(RegisterBlock* block, uint32_t offset) { return block->read16(offset); }
void write16(RegisterBlock* block, uint32_t offset, uint16_t value) { block->write16(offset, value); }
uint32_t read32(RegisterBlock* block, uint32_t offset) { return block->read32(offset); }
void write32(RegisterBlock* block, uint32_t offset, uint32_t value) { block->write32(offset, value); }

void flushDataCache() {
    // The simulated devices read the RAM object directly: ordering the
    // stores is all that is needed.
    __sync_synchronize();
}

}  // namespace hw
