/*
 * Reads the console's identifier through a serial-bus controller in the display register block,
 * falling back to the drive identity and then to a fixed text. transfer writes a start offset to
 * the device, restarts the bus for reading, and reads 24 bytes. Each step is acknowledged and then
 * polled for the done bit. readDeviceIdentifier stops the bus and resets the controller after
 * every attempt, whether or not it completed.
 */
#include "runtime/platform_id.h"

#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/hardware.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t BUS_CONTROL = 0xD00;
constexpr uint32_t BUS_COMMAND = 0xD02;
constexpr uint32_t BUS_CLOCK = 0xD04;
constexpr uint32_t BUS_DATA = 0xD06;
constexpr uint16_t BUS_DONE = 0x10;
// Each wait gives up after ten million polls.
constexpr long BUS_WAIT_POLLS = 10000000;
constexpr int DEVICE_ID_BYTES = 24;

// The drive identity request and where its model text starts.
constexpr unsigned long DRIVE_IDENTITY_REQUEST = 0x307;
constexpr int DRIVE_IDENTITY_BLOCK = 512;
constexpr int DRIVE_IDENTITY_TEXT = 40;

bool waitDone(hw::RegisterBlock* regs) {
    for (long i = 0; i < BUS_WAIT_POLLS; ++i)
        if (hw::read16(regs, BUS_CONTROL) & BUS_DONE) return true;
    return false;
}

// Acknowledges the last byte and waits for the next step of the transfer.
bool step(hw::RegisterBlock* regs) {
    hw::write16(regs, BUS_CONTROL, 0xEF);
    return waitDone(regs);
}

bool transfer(hw::RegisterBlock* regs, uint8_t* buffer) {
    hw::write16(regs, BUS_CONTROL, 0xEF);
    hw::write16(regs, BUS_CLOCK, 0xA0);
    hw::write16(regs, BUS_COMMAND, 0x10);
    // Leaves an empty text if the first wait fails.
    buffer[0] = 0;

    hw::write16(regs, BUS_DATA, 0xA0);  // the device's write address
    hw::write16(regs, BUS_COMMAND, 0xF0);
    if (!waitDone(regs)) return false;

    hw::write16(regs, BUS_DATA, 0x00);  // start offset 0x0020, high byte first
    if (!step(regs)) return false;
    hw::write16(regs, BUS_DATA, 0x20);
    if (!step(regs)) return false;

    hw::write16(regs, BUS_DATA, 0xA0);
    hw::write16(regs, BUS_COMMAND, 0xB0);  // start again, reading
    if (!step(regs)) return false;

    for (int i = 0; i < DEVICE_ID_BYTES; ++i) {
        if (!step(regs)) return false;
        buffer[i] = static_cast<uint8_t>(hw::read16(regs, BUS_DATA) & 0xFF);
        // The buffer is terminated after every byte, so a cut-off transfer still leaves a text.
        // The last byte writes index 24, so the buffer needs 25 bytes.
        buffer[i + 1] = 0;
    }
    return true;
}

bool driveIdentity(RtString& text) {
    int fd = hw::openDevice("/dev/hda", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    // One byte more than the block, zeroed, so the text always ends.
    uint8_t identity[DRIVE_IDENTITY_BLOCK + 1] = {};
    // The request fills the block; the text is read from byte 40 up to the first zero.
    bool ok = hw::ioctlDevice(fd, DRIVE_IDENTITY_REQUEST, identity) == 0;
    hw::closeDevice(fd);
    if (!ok) return false;
    text.assignCString(reinterpret_cast<const char*>(identity + DRIVE_IDENTITY_TEXT));
    return true;
}

}  // namespace

int readDeviceIdentifier(uint8_t* buffer) {
    hw::RegisterBlock* regs = displayRegisters();
    if (regs == nullptr) return 0;
    bool complete = transfer(regs, buffer);
    // The stop sequence runs on both outcomes of the transfer.
    hw::write16(regs, BUS_COMMAND, 0x90);  // stop
    hw::write16(regs, BUS_CONTROL, 0xEF);
    // Pauses 10 ms between the two controller writes.
    hw::sleepMicroseconds(10000);
    hw::write16(regs, BUS_CONTROL, 0x40);
    hw::write16(regs, BUS_COMMAND, 0);
    return complete ? 1 : 0;
}

void platformIdentifier(RtString& text) {
    // Zeroed so the text is terminated; it is used only when all 24 bytes arrived.
    uint8_t buffer[DEVICE_ID_TEXT_SIZE] = {};
    if (readDeviceIdentifier(buffer)) {
        text.assignCString(reinterpret_cast<const char*>(buffer));
        return;
    }
    // Tried only when the bus read failed.
    if (driveIdentity(text)) return;
    text.assignCString("FA17ED");
}
