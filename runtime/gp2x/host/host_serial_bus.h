// The stand-in's serial bus: the four registers at 0xD00..0xD06 of the
// display controller, with one memory device on the bus that holds the
// console's 24-byte identifier at offset 0x20.
#pragma once

#include <cstdint>

class HostSerialBus {
public:
    // offset is 0xD00, 0xD02, 0xD04 or 0xD06.
    uint16_t read(uint32_t offset) const;
    void write(uint32_t offset, uint16_t value);

private:
    enum class Phase { Idle, Writing, ReadAddress, Reading };
    void complete();

    Phase phase = Phase::Idle;
    uint16_t control = 0, command = 0, clock = 0, data = 0;
    bool done = false;
    int offsetBytes = 0;
    uint16_t pointer = 0;
};
