#include "runtime/gp2x/host/host_input.h"

#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_interrupt.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/host/host_window.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// Never destroyed: input may be read by exit-time handlers.
std::unique_ptr<InputScript>& script() {
    static auto* s = new std::unique_ptr<InputScript>;
    return *s;
}
// Starts at 0, while hostSettingsGeneration is at least 1 after the first load, so the first call
// to currentScript always loads.
uint32_t scriptGeneration = 0;

// A script that gives no input at all would leave the program waiting for
// ever: the run ends at once instead, with one line saying why.
[[noreturn]] void badScript(const std::string& why) {
    hostLog("%s; ending the run", why.c_str());
    std::exit(HOST_BAD_SCRIPT_STATUS);
}

std::vector<ScriptEntry> loadScript(const std::string& name) {
    struct stat info;
    // stat comes first so that a missing path and a folder each get their own reason before
    // anything is opened.
    if (::stat(name.c_str(), &info) != 0) badScript("cannot read input script " + name + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) badScript("input script " + name + " is not a file");
    std::ifstream in(name, std::ios::binary);
    if (!in) badScript("cannot read input script " + name + ": " + std::strerror(errno));
    std::ostringstream text;
    // An empty file skips the copy, because inserting a stream buffer that yields no characters
    // sets failbit and would be reported as a read error.
    if (info.st_size > 0 && !(text << in.rdbuf())) badScript("cannot read input script " + name);
    std::vector<int> malformed;
    // Malformed lines are collected here instead of logged, so a script with no valid entry gets
    // one summary line; otherwise each one is logged below.
    std::vector<ScriptEntry> entries = parseInputScript(text.str(), name, &malformed);
    if (entries.empty() && malformed.empty()) badScript("input script " + name + " holds no entries");
    // malformed is non-empty at this point, because the check above ended the run when both lists
    // were empty.
    if (entries.empty())
        badScript("input script " + name + " holds no valid entry (" + std::to_string(malformed.size()) +
                  " malformed lines, the first is line " + std::to_string(malformed.front()) + ")");
    for (int line : malformed) hostLog("%s:%d: malformed input script line skipped", name.c_str(), line);
    return entries;
}

// The script named by the settings, loaded again when they change; null when
// none is named.
InputScript* currentScript() {
    uint32_t generation = hostSettingsGeneration();
    if (generation != scriptGeneration) {
        scriptGeneration = generation;
        // The old script and its progress are dropped before the name is read, so a setting
        // without a name leaves no script.
        script().reset();
        const std::string& name = hostSettings().inputScript;
        if (!name.empty()) script() = std::make_unique<InputScript>(loadScript(name));
    }
    return script().get();
}

const ScriptState* scriptState() {
    InputScript* s = currentScript();
    // Each query applies every entry that is due by the current presentation count and host time.
    return s ? &s->at(hostPresentedCount(), hostMilliseconds()) : nullptr;
}

}  // namespace

uint32_t hostButtonWord() {
    const HostSettings& s = hostSettings();
    // The fixed word wins over the script, and the script wins over the window; with no window
    // input the word is 0.
    if (s.fixedButtons) return s.buttons;
    if (const ScriptState* state = scriptState()) return state->buttons;
    HostWindowInput window;
    return hostWindowInput(window) ? window.buttons : 0;
}

TouchSample hostTouchSample() {
    if (hostSettings().fixedButtons) return {};
    if (const ScriptState* state = scriptState()) return state->touch;
    HostWindowInput window;
    if (!hostWindowInput(window)) return {};
    // Window pixels go through the same calibration inversion as a script's touch entries, and the
    // pressure follows whether the mouse button is held.
    TouchSample t = rawTouchFromScreen(window.x, window.y);
    t.pressure = window.touching ? 1 : 0;
    return t;
}

void hostInputOpened() {
    hostCatchInterrupts();
    const HostSettings& s = hostSettings();
    if (!s.fixedButtons && s.inputScript.empty() && !s.window) {
        static bool hinted = false;
        if (!hinted)
            hostLog("nothing presses the buttons: %s=1 plays in a window, %s=FILE plays an input script",
                    ENV_HOST_WINDOW, ENV_HOST_INPUT_SCRIPT);
        hinted = true;
    }
    // A script that cannot serve ends the run now, not at the first wait.
    if (!s.fixedButtons) currentScript();
}
