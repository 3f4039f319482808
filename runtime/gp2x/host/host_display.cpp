// The stand-in's display controller: stored registers, the vertical sync, the
// serial bus, and the write that presents a frame.
#include "runtime/gp2x/host/host_display.h"

#include "runtime/gp2x/host/host_clock.h"
#include "runtime/gp2x/host/host_registers.h"
#include "runtime/gp2x/host/host_serial_bus.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/host/host_log.h"

namespace {

using namespace display_reg;

constexpr uint64_t FRAME_PERIOD_NS = 16667000;

class Display final : public hw::RegisterBlock {
public:
    Display() {
        // Power-on values, chosen so that a restore at close can be told from
        // what open writes.
        regs[POWER_A / 2] = 0x0012;
        regs[POWER_B / 2] = 0x1234;
        regs[CPU_CLOCK / 2] = 0x4904;
        regs[SYNC_POLARITY / 2] = 0x0080;
    }

    uint16_t stored(uint32_t offset) const { return inside(offset) ? regs[offset / 2] : 0; }

    uint16_t read16(uint32_t offset) override {
        if (!check(offset)) return 0;
        if (offset >= 0xD00 && offset <= 0xD06) return bus.read(offset);
        if (offset == SYNC_POLARITY) return regs[offset / 2] & ~POLARITY_BIT;
        if (offset == STATUS) return static_cast<uint16_t>(regs[offset / 2] | waitForSync());
        return regs[offset / 2];
    }

    void write16(uint32_t offset, uint16_t value) override {
        if (!check(offset)) return;
        if (offset >= 0xD00 && offset <= 0xD06) {
            bus.write(offset, value);
            return;
        }
        regs[offset / 2] = value;
        if (offset == SHOWN_HIGH_COPY)
            hostPresent((static_cast<uint32_t>(regs[SHOWN_HIGH / 2]) << 16) | regs[SHOWN_LOW / 2]);
    }

    uint32_t read32(uint32_t offset) override {
        return read16(offset) | (static_cast<uint32_t>(read16(offset + 2)) << 16);
    }
    void write32(uint32_t offset, uint32_t value) override {
        write16(offset, static_cast<uint16_t>(value));
        write16(offset + 2, static_cast<uint16_t>(value >> 16));
    }
    const void* address() const override { return regs; }

private:
    static bool inside(uint32_t offset) { return offset < DISPLAY_BLOCK_SIZE && offset % 2 == 0; }
    static bool check(uint32_t offset) {
        if (inside(offset)) return true;
        hostLog("display controller: no register at offset 0x%X", offset);
        return false;
    }

    // The sync bit reads set at each vertical sync: at once, or paced to
    // 60 Hz on the stand-in's clock, when the next sync is waited for here.
    uint16_t waitForSync() {
        if (!hostSettings().pace) return SYNC_BIT;
        const uint64_t now = hostSteadyNanoseconds();
        // A sync more than a period away belongs to the other clock, after
        // the settings changed it.
        if (nextSync == 0 || now > nextSync + FRAME_PERIOD_NS || nextSync > now + FRAME_PERIOD_NS) nextSync = now;
        if (now < nextSync) hostSleepNanoseconds(nextSync - now);
        nextSync += FRAME_PERIOD_NS;
        return SYNC_BIT;
    }

    uint16_t regs[DISPLAY_BLOCK_SIZE / 2] = {};
    HostSerialBus bus;
    uint64_t nextSync = 0;
};

Display& display() {
    static Display* d = new Display;
    return *d;
}

}  // namespace

hw::RegisterBlock& hostDisplayController() { return display(); }

uint16_t hostDisplayRegister(uint32_t offset) { return display().stored(offset); }
