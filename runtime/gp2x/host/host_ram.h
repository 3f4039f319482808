// The stand-in's physical RAM: the console's upper 32 MB as one shared
// memory object. Every mapping of "/dev/mem" maps this object, so frame
// buffers and the upper-memory window alias each other as on the console,
// and a mapping made again still shows what was written before.
#pragma once

#include <cstdint>

constexpr uint32_t HOST_RAM_PHYSICAL = 0x2000000;
constexpr uint32_t HOST_RAM_SIZE = 0x2000000;

// The descriptor of the memory object (made at first use), or -1 when it
// cannot be made.
int hostRamDescriptor();

// The stand-in's own view of length bytes at physical, or null when any of
// them lies outside the simulated RAM.
uint8_t* hostRamAt(uint64_t physical, uint64_t length);
