// The console's hardware as the drivers see it: device files named by their
// console paths, physical memory, and blocks of memory-mapped registers.
//
// This is the one seam between the portable drivers and the machine. The
// console build talks to the real devices; the host build puts a stand-in
// behind the same calls. Drivers reach registers only through read16/write16
// and read32/write32 on an opaque block, never through a raw pointer.
//
// Every call keeps the meaning of the system call it wraps: descriptors are
// small non-negative integers, failures give -1 (or null) with errno set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct stat;
struct timespec;
struct timeval;

namespace hw {

// Device files and the console's own files ("/dev/GPIO", "/etc/pointercal",
// "/dev/hda", ...), by their console paths.
int openDevice(const char* path, int flags);
ssize_t readDevice(int fd, void* buffer, size_t length);
int ioctlDevice(int fd, unsigned long request, void* argument);
int closeDevice(int fd);
int statPath(const char* path, struct stat* info);

// Where a console path outside the program's folder is found on this
// machine; empty when it is not there at all.
std::string localPath(const char* path);

// Loads the kernel module behind "/dev/mmuhack"; the status of the shell
// command that does it.
int loadMmuHackModule();

// Maps length bytes of physical RAM, starting at physical, through an open
// memory device; readable, writable and shared. Null on failure.
void* mapPhysical(int memFd, uint32_t physical, size_t length);

// A block of memory-mapped registers. Offsets are in bytes from the block's
// physical start.
class RegisterBlock;

// Maps length bytes of registers at physical; null on failure.
RegisterBlock* mapRegisters(int memFd, uint32_t physical, size_t length);
// The process address of the block, for log lines.
const void* registerBlockAddress(const RegisterBlock* block);

uint16_t read16(RegisterBlock* block, uint32_t offset);
void write16(RegisterBlock* block, uint32_t offset, uint16_t value);
uint32_t read32(RegisterBlock* block, uint32_t offset);
void write32(RegisterBlock* block, uint32_t offset, uint32_t value);

// The time as the main thread sees it: the wall clock as gettimeofday gives
// it, and its sleeps as nanosleep and usleep take them. The console passes
// them straight to the kernel; the host stand-in can put a virtual clock
// behind them. Threads of their own (the network thread, the download) read
// and wait on the real time directly.
int timeOfDay(struct timeval* now);
int sleepFor(const struct timespec* length);
int sleepMicroseconds(unsigned microseconds);

// Makes everything the processor wrote visible to the display controller and
// the blitter, and drops stale cache lines.
void flushDataCache();

}  // namespace hw
