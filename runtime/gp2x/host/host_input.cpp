#include "runtime/gp2x/host/host_input.h"

#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/host/host_window.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Never destroyed: input may be read by exit-time handlers.
std::unique_ptr<InputScript>& script() {
    static auto* s = new std::unique_ptr<InputScript>;
    return *s;
}
uint32_t scriptGeneration = 0;

// The script named by the settings, loaded again when they change; null when
// none is named.
InputScript* currentScript() {
    uint32_t generation = hostSettingsGeneration();
    if (generation != scriptGeneration) {
        scriptGeneration = generation;
        script().reset();
        const std::string& name = hostSettings().inputScript;
        if (!name.empty()) {
            std::ifstream in(name, std::ios::binary);
            if (!in) hostLog("cannot read input script %s: %s", name.c_str(), std::strerror(errno));
            std::ostringstream text;
            text << in.rdbuf();
            script() = std::make_unique<InputScript>(parseInputScript(text.str(), name));
        }
    }
    return script().get();
}

const ScriptState* scriptState() {
    InputScript* s = currentScript();
    return s ? &s->at(hostPresentedCount(), hostMilliseconds()) : nullptr;
}

}  // namespace

uint32_t hostButtonWord() {
    const HostSettings& s = hostSettings();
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
    TouchSample t = rawTouchFromScreen(window.x, window.y);
    t.pressure = window.touching ? 1 : 0;
    return t;
}
