/*
 * Turns the calibration file's text into seven numbers and applies them to raw touch samples.
 * readTouchCalibrationFile reads up to 200 bytes through the hardware layer and passes them to
 * parseTouchCalibration. The parser overwrites c[] in order and stops at the end of the text, so
 * values the caller loaded beforehand survive. touchScreenX and touchScreenY each scale one axis
 * in 64 bits and clamp the result to 32 bits.
 */
#include "runtime/gp2x/touch_calibration.h"

#include "runtime/gp2x/hardware.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int32_t UNIT_DIVISOR = 65536;

int32_t saturate32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Leading digits in base 10, as the C library reads them; no digits read 0.
int32_t tokenNumber(const std::string& token) {
    // Trailing non-digits are ignored ("12abc" gives 12). "5000000000" fits in long long and then
    // saturates to INT32_MAX.
    long long v = std::strtoll(token.c_str(), nullptr, 10);
    return saturate32(v);
}

int32_t calibrate(int64_t raw, int32_t scale, int32_t offset, int32_t divisor) {
    int64_t sum = raw * scale + offset;
    // A divisor of 0 or 65536 takes a shift by 16. With the defaults, raw x 1000 gives 1000*6203 -
    // 1501397 = 4701603, and 4701603 >> 16 = 71.
    if (divisor == 0 || divisor == UNIT_DIVISOR) return saturate32(sum >> 16);
    return saturate32(sum / divisor);
}

}  // namespace

void parseTouchCalibration(const char* text, size_t length, TouchCalibration& into) {
    // strnlen stops at a zero byte, so text need not be terminated within length.
    std::string whole(text, strnlen(text, length));
    size_t at = 0;
    for (int32_t& number : into.c) {
        at = whole.find_first_not_of(" \t", at);
        // When the tokens run out the function returns, and the remaining entries keep their
        // values.
        if (at == std::string::npos) return;
        size_t end = whole.find_first_of(" \t", at);
        number = tokenNumber(whole.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
}

bool readTouchCalibrationFile(TouchCalibration& into) {
    struct stat info;
    if (hw::statPath(TOUCH_CALIBRATION_FILE, &info) != 0) return false;
    int fd = hw::openDevice(TOUCH_CALIBRATION_FILE, O_RDONLY);
    if (fd < 0) return false;
    char text[TOUCH_CALIBRATION_TEXT_BYTES];
    size_t have = 0;
    while (have < sizeof text) {
        ssize_t n = hw::readDevice(fd, text + have, sizeof text - have);
        // An interrupted read is retried. End of file or any other error stops the loop and keeps
        // what was read.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    hw::closeDevice(fd);
    // A file that exists counts as success even if it was read short or not at all.
    parseTouchCalibration(text, have, into);
    return true;
}

int32_t touchScreenX(const TouchCalibration& cal, uint16_t rawX) { return calibrate(rawX, cal.c[0], cal.c[2], cal.c[6]); }
int32_t touchScreenY(const TouchCalibration& cal, uint16_t rawY) { return calibrate(rawY, cal.c[4], cal.c[5], cal.c[6]); }
