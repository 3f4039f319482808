// Fuzz harness of the touchscreen calibration: any bytes as the calibration
// file's text, then the corners of the raw range mapped both ways.
#include "runtime/gp2x/host/host_input_script.h"
#include "runtime/gp2x/touch_calibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TouchCalibration cal = DEFAULT_TOUCH_CALIBRATION;
    parseTouchCalibration(reinterpret_cast<const char*>(data), size, cal);
    for (uint16_t raw : {uint16_t(0), uint16_t(1), uint16_t(2048), uint16_t(65535)}) {
        touchScreenX(cal, raw);
        touchScreenY(cal, raw);
    }
    for (int s : {-1, 0, 160, 319, 320, 100000}) rawTouchFromScreen(cal, s, s);
    return 0;
}
