#include "runtime/gp2x/host/host_settings.h"

#include "runtime/gp2x/host/host_clock.h"
#include "runtime/gp2x/host/host_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Kept on the heap and never destroyed: the screen driver's clean-up, the
// last exit-time handler, still reads the settings.
HostSettings& current() {
    static HostSettings* s = new HostSettings;
    return *s;
}
bool loaded = false;
uint32_t generation = 0;

const char* env(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value && *value ? value : nullptr;
}

bool parseNumber(const char* text, unsigned long long limit, unsigned long long& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 0);
    // end != text rejects text with no digits, including the empty text.
    return errno == 0 && end != text && *end == '\0' && value <= limit && text[0] != '-';
}

// The folder the program was started from, taken before anything can
// change into another (start-up changes into the program's own folder).
std::string& startFolder() {
    static auto* folder = new std::string;
    return *folder;
}
// Priority 101 runs ahead of constructors without a priority, so the folder is recorded before
// other start-up code runs.
__attribute__((constructor(101))) void rememberStartFolder() {
    char* cwd = getcwd(nullptr, 0);
    if (cwd) startFolder() = cwd;
    std::free(cwd);
}

// A relative path in the settings names a place below the start folder.
std::string fromStartFolder(const char* path) {
    // When the start folder could not be read, the path is used as given.
    if (path[0] == '/' || startFolder().empty()) return path;
    return startFolder() + "/" + path;
}

bool flag(const char* name) {
    const char* value = env(name);
    if (!value) return false;
    if (std::strcmp(value, "1") == 0) return true;
    // Every value other than "1" means false; only values other than "0" are reported.
    if (std::strcmp(value, "0") != 0) hostLog("%s: expected 0 or 1, got \"%s\"; taken as 0", name, value);
    return false;
}

void load() {
    // Input scripts count time from the stand-in's first use.
    startHostClock();
    // Every load starts from defaults, so a variable that is unset on reload returns to its
    // default.
    HostSettings s;
    if (const char* v = env(ENV_HOST_ROOT)) s.root = fromStartFolder(v);
    s.window = flag(ENV_HOST_WINDOW);
    if (const char* v = env(ENV_HOST_WINDOW_SCALE)) {
        unsigned long long n = 0;
        // The limit keeps values at 8 or below, and n >= 1 rejects 0.
        if (parseNumber(v, 8, n) && n >= 1) s.windowScale = static_cast<int>(n);
        else hostLog("%s: expected 1..8, got \"%s\"; using 2", ENV_HOST_WINDOW_SCALE, v);
    }
    if (const char* v = env(ENV_HOST_DUMP_DIR)) s.dumpDir = fromStartFolder(v);
    if (const char* v = env(ENV_HOST_DUMP_FRAMES)) {
        if (!parseFrameSelection(v, s.dumpFrames)) {
            hostLog("%s: malformed frame list \"%s\"; writing no frames", ENV_HOST_DUMP_FRAMES, v);
            s.dumpFrames = FrameSelection{};
            // A default FrameSelection means every frame, so all has to be cleared for the
            // selection to mean no frame.
            s.dumpFrames.all = false;
        }
    }
    s.pace = flag(ENV_HOST_PACE);
    if (const char* v = env(ENV_HOST_BUTTONS)) {
        unsigned long long n = 0;
        if (parseNumber(v, 0xFFFFFFFFull, n)) {
            s.fixedButtons = true;
            s.buttons = static_cast<uint32_t>(n);
        } else {
            hostLog("%s: expected a 32-bit number, got \"%s\"; ignored", ENV_HOST_BUTTONS, v);
        }
    }
    if (const char* v = env(ENV_HOST_INPUT_SCRIPT)) s.inputScript = fromStartFolder(v);
    s.noGpio = flag(ENV_HOST_NO_GPIO);
    s.noTouchscreen = flag(ENV_HOST_NO_TOUCHSCREEN);
    if (const char* v = env(ENV_HOST_MMUHACK)) {
        if (std::strcmp(v, "insmod") == 0) s.mmuHack = MmuHackState::AfterInsmod;
        else if (std::strcmp(v, "missing") == 0) s.mmuHack = MmuHackState::Missing;
        else if (std::strcmp(v, "present") != 0) hostLog("%s: unknown state \"%s\"; taken as present", ENV_HOST_MMUHACK, v);
    }
    if (const char* v = env(ENV_HOST_DEV_MEM)) {
        if (std::strcmp(v, "missing") == 0) s.devMem = DevMemState::Missing;
        else if (std::strcmp(v, "unmappable") == 0) s.devMem = DevMemState::Unmappable;
        else if (std::strcmp(v, "ok") != 0) hostLog("%s: unknown state \"%s\"; taken as ok", ENV_HOST_DEV_MEM, v);
    }
    const char* id = env(ENV_HOST_DEVICE_ID);
    // The default identifier is exactly 24 characters long.
    if (!id) id = "STANDIN-0123456789ABCDEF";
    size_t idLength = std::strlen(id);
    if (idLength > sizeof s.deviceId) hostLog("%s: longer than 24 bytes; cut", ENV_HOST_DEVICE_ID);
    // Bytes beyond a shorter text stay zero; a 24-byte text fills the array with no terminating
    // zero.
    std::memcpy(s.deviceId, id, idLength < sizeof s.deviceId ? idLength : sizeof s.deviceId);
    if (const char* v = env(ENV_HOST_SERIAL_BUS)) {
        if (std::strcmp(v, "stuck") == 0) s.serialBusStuck = true;
        else if (std::strcmp(v, "ok") != 0) hostLog("%s: unknown state \"%s\"; taken as ok", ENV_HOST_SERIAL_BUS, v);
    }
    if (const char* v = env(ENV_HOST_CLOCK)) {
        if (std::strcmp(v, "virtual") == 0) s.virtualClock = true;
        else if (std::strcmp(v, "real") != 0) hostLog("%s: unknown clock \"%s\"; taken as real", ENV_HOST_CLOCK, v);
    }
    // A virtual clock starts afresh with the settings that ask for it.
    if (s.virtualClock) resetVirtualClock();
    // The settings are replaced as a whole, only after every variable is parsed.
    current() = s;
    loaded = true;
    // The first load makes the generation 1.
    ++generation;
}

}  // namespace

bool FrameSelection::contains(uint32_t frame) const {
    if (all) return true;
    // Ranges are inclusive and are checked one by one.
    for (const auto& [first, last] : ranges)
        if (frame >= first && frame <= last) return true;
    return false;
}

bool parseFrameSelection(const std::string& text, FrameSelection& into) {
    FrameSelection s;
    if (text == "all") {
        into = s;
        return true;
    }
    s.all = false;
    size_t at = 0;
    // The <= condition lets an empty item after a trailing comma be parsed and rejected, so "3,"
    // fails; an empty text fails the same way.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t dash = item.find('-');
        std::string a = item.substr(0, dash);
        // A single number N becomes the range N-N. Only the first dash splits an item, so "1-2-3"
        // leaves "2-3" as the upper bound, and that bound fails to parse.
        std::string b = dash == std::string::npos ? a : item.substr(dash + 1);
        unsigned long long first = 0, last = 0;
        if (a.empty() || b.empty() || !parseNumber(a.c_str(), 0xFFFFFFFFull, first) ||
            !parseNumber(b.c_str(), 0xFFFFFFFFull, last) || last < first)
            return false;
        s.ranges.emplace_back(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // into is changed only on success.
    into = s;
    return true;
}

const HostSettings& hostSettings() {
    if (!loaded) load();
    return current();
}

void reloadHostSettings() { load(); }

uint32_t hostSettingsGeneration() {
    // Forces the first load, so the generation returned is never 0.
    hostSettings();
    return generation;
}
