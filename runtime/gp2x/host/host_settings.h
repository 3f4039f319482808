// Settings of the host stand-in for the console's hardware, all taken from
// environment variables. This header is the one list of their names; the
// README describes each. Relative paths in them are read against the folder
// the program was started from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Folder that stands for the console's root: "/etc/pointercal", "/dev/hda"
// and "/usr/gp2x" are looked up below it. Unset: those paths are absent.
constexpr const char* ENV_HOST_ROOT = "WOBBET_HOST_ROOT";
// "1": show presented frames in a window (needs a display).
constexpr const char* ENV_HOST_WINDOW = "WOBBET_HOST_WINDOW";
// Whole-number scale of the window, 1..8 (default 2).
constexpr const char* ENV_HOST_WINDOW_SCALE = "WOBBET_HOST_WINDOW_SCALE";
// Folder to write presented frames into as PNG files.
constexpr const char* ENV_HOST_DUMP_DIR = "WOBBET_HOST_DUMP_DIR";
// Which frames to write: "all" (default) or a list such as "0,5,10-20".
constexpr const char* ENV_HOST_DUMP_FRAMES = "WOBBET_HOST_DUMP_FRAMES";
// "1": the vertical sync comes at 60 Hz instead of at once.
constexpr const char* ENV_HOST_PACE = "WOBBET_HOST_PACE";
// A fixed button word (C number syntax); wins over script and window.
constexpr const char* ENV_HOST_BUTTONS = "WOBBET_HOST_BUTTONS";
// An input script file of button words and touches by frame or time.
constexpr const char* ENV_HOST_INPUT_SCRIPT = "WOBBET_HOST_INPUT_SCRIPT";
// "1": "/dev/GPIO", or the touchscreen, cannot be opened.
constexpr const char* ENV_HOST_NO_GPIO = "WOBBET_HOST_NO_GPIO";
constexpr const char* ENV_HOST_NO_TOUCHSCREEN = "WOBBET_HOST_NO_TOUCHSCREEN";
// "present" (default), "insmod" (there only after the module is loaded) or
// "missing": the state of "/dev/mmuhack".
constexpr const char* ENV_HOST_MMUHACK = "WOBBET_HOST_MMUHACK";
// "ok" (default), "missing" (cannot be opened) or "unmappable" (opens, but
// nothing can be mapped): the state of "/dev/mem".
constexpr const char* ENV_HOST_DEV_MEM = "WOBBET_HOST_DEV_MEM";
// The 24-byte device identifier the serial bus answers (shorter texts are
// padded with zero bytes).
constexpr const char* ENV_HOST_DEVICE_ID = "WOBBET_HOST_DEVICE_ID";
// "stuck": serial-bus transfers never finish.
constexpr const char* ENV_HOST_SERIAL_BUS = "WOBBET_HOST_SERIAL_BUS";
// "real" (default) or "virtual": the clock and the sleeps of the main thread
// (host_clock.h).
constexpr const char* ENV_HOST_CLOCK = "WOBBET_HOST_CLOCK";

enum class MmuHackState { Present, AfterInsmod, Missing };
enum class DevMemState { Ok, Missing, Unmappable };

struct FrameSelection {
    bool all = true;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // inclusive
    bool contains(uint32_t frame) const;
};

struct HostSettings {
    std::string root;
    bool window = false;
    int windowScale = 2;
    std::string dumpDir;
    FrameSelection dumpFrames;
    bool pace = false;
    bool fixedButtons = false;
    uint32_t buttons = 0;
    std::string inputScript;
    bool noGpio = false;
    bool noTouchscreen = false;
    MmuHackState mmuHack = MmuHackState::Present;
    DevMemState devMem = DevMemState::Ok;
    uint8_t deviceId[24] = {};
    bool serialBusStuck = false;
    bool virtualClock = false;
};

// Read from the environment at first use.
const HostSettings& hostSettings();

// Reads the environment again and forgets what the stand-in derived from the
// old settings (the input script's progress, a loaded module). For tests
// that change the settings inside one process.
void reloadHostSettings();

// Parses a frame list ("all", "3", "0,5,10-20"); false on a malformed text.
bool parseFrameSelection(const std::string& text, FrameSelection& into);
