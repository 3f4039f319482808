/*
 * Simulates the bus's registers and one memory device. A write transfer to the device address sets
 * a two-byte pointer, and a read transfer then returns one byte per step from that pointer, which
 * advances as it goes. Only bytes 0x20..0x37 hold the settings' device identifier; every other
 * byte reads 0. complete() sets the done bit unless the settings mark the bus as stuck.
 */
#include "runtime/gp2x/host/host_serial_bus.h"

#include "runtime/gp2x/host/host_settings.h"

namespace {

constexpr uint16_t DONE_BIT = 0x10;
constexpr uint16_t NEXT_BYTE = 0xEF;
constexpr uint16_t START_WRITE = 0xF0;
constexpr uint16_t START_READ = 0xB0;
constexpr uint16_t DEVICE_ADDRESS = 0xA0;
constexpr uint16_t ID_OFFSET = 0x20;

// The low bit is ignored, so both 0xA0 and 0xA1 match.
bool addressesOurDevice(uint16_t byte) { return (byte & 0xFE) == DEVICE_ADDRESS; }

uint8_t memoryByte(uint16_t at) {
    const HostSettings& s = hostSettings();
    if (at >= ID_OFFSET && at < ID_OFFSET + sizeof s.deviceId) return s.deviceId[at - ID_OFFSET];
    return 0;
}

}  // namespace

uint16_t HostSerialBus::read(uint32_t offset) const {
    switch (offset) {
        // The live done flag replaces bit 0x10 of the stored control value.
        case 0xD00: return static_cast<uint16_t>((control & ~DONE_BIT) | (done ? DONE_BIT : 0));
        case 0xD02: return command;
        case 0xD04: return clock;
        default: return data;
    }
}

void HostSerialBus::complete() {
    if (!hostSettings().serialBusStuck) done = true;
}

void HostSerialBus::write(uint32_t offset, uint16_t value) {
    switch (offset) {
        case 0xD00:
            control = value;
            // Only NEXT_BYTE steps a transfer; any other control value is just stored.
            if (value != NEXT_BYTE) return;
            done = false;
            if (phase == Phase::Writing) {
                // The first two bytes after the address are the offset, high first.
                if (offsetBytes == 0) pointer = static_cast<uint16_t>((data & 0xFF) << 8);
                else if (offsetBytes == 1) pointer = static_cast<uint16_t>(pointer | (data & 0xFF));
                // Bytes after the second still complete but leave the pointer alone.
                ++offsetBytes;
                complete();
            } else if (phase == Phase::ReadAddress) {
                // An address byte for another device leaves done false, so the read never
                // finishes.
                if (!addressesOurDevice(data)) return;
                phase = Phase::Reading;
                complete();
            } else if (phase == Phase::Reading) {
                data = memoryByte(pointer);
                // The pointer wraps at 16 bits.
                pointer = static_cast<uint16_t>(pointer + 1);
                complete();
            }
            return;
        case 0xD02:
            command = value;
            // Every command clears done. START_READ completes only once NEXT_BYTE sends a matching
            // address byte.
            done = false;
            if (value == START_WRITE) {
                // No device answers another address: the transfer never ends.
                if (!addressesOurDevice(data)) return;
                phase = Phase::Writing;
                offsetBytes = 0;
                complete();
            } else if (value == START_READ) {
                phase = Phase::ReadAddress;
            } else {
                phase = Phase::Idle;
            }
            return;
        case 0xD04: clock = value; return;
        default: data = value; return;
    }
}
