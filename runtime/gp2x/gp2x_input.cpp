/*
 * Reads the console's buttons and touchscreen through the hw seam. pollButtons stores one 32-bit
 * word from the GPIO device, and getJoystickState decodes only that stored word, so a poll must
 * come first. getMouseState reads a 16-byte touch sample and measures motion from touchX and
 * touchY. readKeyChar polls, decodes and passes the lowest pressed key through reportKeyCharOnce,
 * whose last character is shared by the whole process.
 */
#include "runtime/gp2x/gp2x_input.h"

#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/key_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>

Gp2xInput* inputDevice = nullptr;
TouchCalibration touchCalibration = DEFAULT_TOUCH_CALIBRATION;

namespace {

constexpr const char* GPIO_DEVICE = "/dev/GPIO";
constexpr const char* TOUCH_DEVICE = "/dev/touchscreen/wm97xx";
constexpr size_t TOUCH_SAMPLE_BYTES = 16;

uint8_t lastKeyChar = 0;

// A missing or broken GPIO device fails every read, thousands a second: the
// first failure after open is reported, later ones at most once a second,
// with how many there were.
constexpr int64_t READ_ERROR_REPORT_INTERVAL_NS = 1000 * 1000 * 1000;

struct ReadErrorReport {
    bool reported = false;
    uint32_t unreported = 0;
    int64_t lastReportNs = 0;
};
ReadErrorReport readErrors;

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The printed count includes the current failure: failures at 0 s, 0.2 s, 0.5 s and 1.1 s print
// the plain line, nothing, nothing, then a line saying 3 times.
void reportReadError() {
    int64_t now = monotonicNs();
    ++readErrors.unreported;
    if (!readErrors.reported) {
        std::puts("GPIO READ ERROR");
    } else if (now - readErrors.lastReportNs >= READ_ERROR_REPORT_INTERVAL_NS) {
        std::printf("GPIO READ ERROR (%u times since the last report)\n", readErrors.unreported);
    } else {
        return;
    }
    readErrors.reported = true;
    readErrors.unreported = 0;
    readErrors.lastReportNs = now;
}

bool bit(uint32_t word, uint32_t n) { return (word >> n & 1u) != 0; }

// Only an interrupted read is retried; on the non-blocking devices an empty read returns -1 with
// EAGAIN and comes straight back.
ssize_t readRetrying(int fd, void* buffer, size_t length) {
    ssize_t n;
    do n = hw::readDevice(fd, buffer, length);
    while (n < 0 && errno == EINTR);
    return n;
}

int16_t narrow16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

uint8_t reportKeyCharOnce(uint8_t c) {
    if (c == lastKeyChar) return 0;
    lastKeyChar = c;
    return c;
}

Gp2xInput::~Gp2xInput() {
    cursorFlag = 1;
    if (gpioFd > 0) hw::closeDevice(gpioFd);
    if (touchFd > 0) hw::closeDevice(touchFd);
    gpioFd = 0;
    touchFd = 0;
}

void Gp2xInput::open(int32_t startValue, int32_t platformHandle, int32_t mouseFlag) {
    (void)startValue;
    (void)platformHandle;
    (void)mouseFlag;
    joystickCount = 1;
    readErrors = ReadErrorReport{};
    gpioFd = hw::openDevice(GPIO_DEVICE, O_RDWR | O_NONBLOCK);
    // Non-blocking: a frame never waits for a touch.
    touchFd = hw::openDevice(TOUCH_DEVICE, O_NOCTTY | O_NONBLOCK);
    if (gpioFd < 0) std::puts("GPIO device not present");
    if (touchFd < 0) std::puts("wm97xx device not present\n");
    else readTouchCalibrationFile(touchCalibration);
    buttonWord = 0;
}

void Gp2xInput::pollButtons() {
    // Cleared first: a failed read leaves no button pressed, and a short one keeps only the bytes
    // that arrived, with the rest zero.
    buttonWord = 0;
    uint8_t bytes[sizeof buttonWord] = {};
    ssize_t n = readRetrying(gpioFd, bytes, sizeof bytes);
    if (n > 0) std::memcpy(&buttonWord, bytes, static_cast<size_t>(n));
    if (n != static_cast<ssize_t>(sizeof bytes)) reportReadError();
}

void Gp2xInput::getJoystickState(JoystickState& s, int32_t joystick) const {
    (void)joystick;
    // Each axis counts the three stick bits leaning that way, so x and y are -1, 0 or 1 before
    // scaling.
    const uint32_t w = buttonWord;
    int32_t right = bit(w, BUTTON_DOWN_RIGHT) || bit(w, BUTTON_RIGHT) || bit(w, BUTTON_UP_RIGHT);
    int32_t left = bit(w, BUTTON_UP_LEFT) || bit(w, BUTTON_LEFT) || bit(w, BUTTON_DOWN_LEFT);
    int32_t down = bit(w, BUTTON_DOWN_LEFT) || bit(w, BUTTON_DOWN) || bit(w, BUTTON_DOWN_RIGHT);
    int32_t up = bit(w, BUTTON_UP) || bit(w, BUTTON_UP_RIGHT) || bit(w, BUTTON_UP_LEFT);
    int32_t x = right - left;
    int32_t y = down - up;
    // A straight direction held with a neighbouring diagonal wins over it.
    if (x != 0 && y != 0) {
        // Example: UP and UP_RIGHT held give x = 1 and y = -1; UP is set, so x becomes 0, and with
        // neither LEFT nor RIGHT set y stays -1, which is straight up.
        if (bit(w, BUTTON_UP) || bit(w, BUTTON_DOWN)) x = 0;
        if (bit(w, BUTTON_LEFT) || bit(w, BUTTON_RIGHT)) y = 0;
    }
    s.x = x * AXIS_FULL_SCALE;
    s.y = y * AXIS_FULL_SCALE;
    s.z = 0;
    s.rx = (int32_t(bit(w, BUTTON_R)) - int32_t(bit(w, BUTTON_L))) * AXIS_FULL_SCALE;
    s.ry = 0;
    s.rz = (int32_t(bit(w, BUTTON_VOLUME_UP)) - int32_t(bit(w, BUTTON_VOLUME_DOWN))) * AXIS_FULL_SCALE;
    s.sliders[0] = s.sliders[1] = 0;
    for (int32_t& hat : s.hats) hat = HAT_CENTRED;
    // Joystick button i is order[i], so volume up and down land on 7 and 8, the exit combination;
    // buttons 11 to 31 stay 0.
    static const ButtonBit order[] = {BUTTON_A,    BUTTON_B,     BUTTON_X,         BUTTON_Y,
                                      BUTTON_STICK_PRESS, BUTTON_START, BUTTON_SELECT, BUTTON_VOLUME_UP,
                                      BUTTON_VOLUME_DOWN, BUTTON_L,     BUTTON_R};
    std::memset(s.buttons, 0, sizeof s.buttons);
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) s.buttons[i] = bit(w, order[i]) ? 1 : 0;
}

int Gp2xInput::getMouseState(MouseState& m) {
    m = MouseState{};
    if (touchFd < 0) return 0;
    uint8_t sample[TOUCH_SAMPLE_BYTES];
    // Anything but a whole sample is no sample.
    if (readRetrying(touchFd, sample, sizeof sample) != static_cast<ssize_t>(sizeof sample)) return 0;
    // The sample's first three 16-bit fields, in host byte order, are pressure, x and y; the other
    // ten bytes are not read.
    uint16_t pressure, rawX, rawY;
    std::memcpy(&pressure, sample, 2);
    std::memcpy(&rawX, sample + 2, 2);
    std::memcpy(&rawY, sample + 4, 2);
    m.buttons[0] = pressure != 0 ? 1 : 0;
    int32_t sx = touchScreenX(touchCalibration, rawX);
    int32_t sy = touchScreenY(touchCalibration, rawY);
    // Motion is the distance from the last stored position, cut to 16 bits; a position off the 320
    // x 240 screen repeats the previous sample's motion instead.
    if (sx >= 0 && sx < TOUCH_SCREEN_WIDTH && sy >= 0 && sy < TOUCH_SCREEN_HEIGHT) {
        m.dx = narrow16(int64_t(sx) - touchX);
        m.dy = narrow16(int64_t(sy) - touchY);
    } else {
        m.dx = savedDx;
        m.dy = savedDy;
    }
    savedDx = m.dx;
    savedDy = m.dy;
    savedWheel = m.wheel;
    // presentFrame sets updateFlag each frame; while it is set, the converted position becomes the
    // reference for the next read.
    if (updateFlag != 0) {
        touchX = sx;
        touchY = sy;
    }
    return 1;
}

// Consumes a fresh touch sample; with no sample every button reads 0, so the answer is false.
bool Gp2xInput::isMouseButtonDown() {
    MouseState m;
    getMouseState(m);
    return m.buttons[0] != 0 || m.buttons[1] != 0 || m.buttons[2] != 0;
}

uint8_t Gp2xInput::readKeyChar() {
    pollButtons();
    JoystickState pad;
    getJoystickState(pad, 0);
    return reportKeyCharOnce(lowestPressedCharacter([&pad](uint32_t code) { return keyCodePressed(pad, code); }));
}

const char* Gp2xInput::joystickName(int32_t index) const {
    return index >= 0 && index < joystickCount ? "GP2X" : "";
}

void Gp2xInput::clampTouch(int32_t w, int32_t h) {
    // Widened to 64 bits so that size - 1 cannot overflow; a size of 0 or less clamps to 0.
    // Example: w = 320 turns 400 into 319 and -3 into 0.
    auto clamp = [](int32_t v, int32_t size) {
        int64_t c = v;
        if (c > int64_t(size) - 1) c = int64_t(size) - 1;
        return static_cast<int32_t>(c < 0 ? 0 : c);
    };
    touchX = clamp(touchX, w);
    touchY = clamp(touchY, h);
}
