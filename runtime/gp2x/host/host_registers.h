// The stand-in's register blocks: each simulated device answers reads and
// writes of its registers itself, so storing a value can start an operation
// or present a frame as on the console.
#pragma once

#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/register_map.h"

#include <cstdint>

namespace hw {

class RegisterBlock {
public:
    virtual ~RegisterBlock() = default;
    virtual uint16_t read16(uint32_t offset) = 0;
    virtual void write16(uint32_t offset, uint16_t value) = 0;
    virtual uint32_t read32(uint32_t offset) = 0;
    virtual void write32(uint32_t offset, uint32_t value) = 0;
    virtual const void* address() const = 0;
};

}  // namespace hw

// The two simulated devices, made at first use and kept for the process.
hw::RegisterBlock& hostDisplayController();
hw::RegisterBlock& hostBlitter();
