/*
 * Parses input scripts into entry lists and replays them. parseInputScript strips '#' comments and
 * blank lines and hands each other line to parseLine, counting the malformed ones. InputScript::at
 * walks the entries in file order and applies each one whose frame, time or idle condition holds,
 * keeping the resulting button word and touch as its state. Screen-pixel touches become raw
 * samples by inverting the calibration's raw-to-screen mapping with a binary search.
 */
#include "runtime/gp2x/host/host_input_script.h"

#include "runtime/gp2x/host/host_log.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// The word an end entry holds from then on: bits 16 and 17, that is 0x30000.
constexpr uint32_t EXIT_COMBINATION = (1u << 16) | (1u << 17);

bool number(const std::string& word, uint64_t limit, uint64_t& value) {
    // strtoull would accept a leading minus and negate the value, so a minus is rejected here.
    // Base 0 also takes a 0x prefix and a leading-0 octal form.
    if (word.empty() || word[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(word.c_str(), &end, 0);
    return errno == 0 && *end == '\0' && value <= limit;
}

bool parseLine(std::istringstream& words, ScriptEntry& e) {
    std::string when, at, what;
    // A line needs a timing kind, a number and an action; every further word becomes an argument.
    if (!(words >> when >> at >> what)) return false;
    if (when == "frame") e.when = ScriptEntry::When::Frame;
    else if (when == "ms") e.when = ScriptEntry::When::Milliseconds;
    else if (when == "idle") e.when = ScriptEntry::When::Idle;
    else return false;
    if (!number(at, UINT64_MAX, e.at)) return false;
    std::vector<uint64_t> args;
    std::string word;
    while (words >> word) {
        uint64_t v = 0;
        // One non-number word, or one above 32 bits, makes the whole line malformed.
        if (!number(word, 0xFFFFFFFFu, v)) return false;
        args.push_back(v);
    }
    if (what == "buttons" && args.size() == 1) {
        e.what = ScriptEntry::What::Buttons;
        e.buttons = static_cast<uint32_t>(args[0]);
    } else if (what == "touch" && args.size() == 2) {
        e.what = ScriptEntry::What::Touch;
        // Coordinates must lie on the 320x240 screen: "touch 320 0" is malformed, although
        // rawTouchFromScreen itself would clamp it.
        if (args[0] > 319 || args[1] > 239) return false;
        e.touch = rawTouchFromScreen(static_cast<int>(args[0]), static_cast<int>(args[1]));
    } else if (what == "touchraw" && args.size() == 3) {
        e.what = ScriptEntry::What::Touch;
        // The argument order pressure, x, y matches the field order of TouchSample.
        if (args[0] > 0xFFFF || args[1] > 0xFFFF || args[2] > 0xFFFF) return false;
        e.touch = {static_cast<uint16_t>(args[0]), static_cast<uint16_t>(args[1]), static_cast<uint16_t>(args[2])};
    } else if (what == "release" && args.empty()) {
        e.what = ScriptEntry::What::Release;
    } else if (what == "end" && args.empty()) {
        e.what = ScriptEntry::What::End;
    } else {
        return false;
    }
    return true;
}

// The raw value whose screen position by toScreen is nearest to target,
// the lowest of them; toScreen is monotonic over the raw range.
template <typename ToScreen>
uint16_t rawFromScreen(ToScreen toScreen, int32_t target) {
    // The direction is taken from the two ends, so a calibration that mirrors an axis is searched
    // the same way.
    bool rising = toScreen(0) <= toScreen(0xFFFF);
    auto reached = [&](uint32_t raw) {
        int32_t at = toScreen(static_cast<uint16_t>(raw));
        return rising ? at >= target : at <= target;
    };
    // The first raw value at or past the target.
    uint32_t low = 0, high = 0x10000;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (reached(mid)) high = mid;
        else low = mid + 1;
    }
    auto distance = [&](uint32_t raw) { return std::llabs(int64_t(toScreen(static_cast<uint16_t>(raw))) - target); };
    // An unreached target takes the top raw value 0xFFFF.
    uint32_t best = low > 0xFFFF ? 0xFFFF : low;
    // The value just short of the target can be nearer. For example, if raw 500 maps to 99 and raw
    // 501 maps to 102 for target 100, the result is 500. The step down happens only when that
    // value is strictly nearer.
    if (best > 0 && distance(best - 1) < distance(best)) best -= 1;
    return static_cast<uint16_t>(best);
}

}  // namespace

std::vector<ScriptEntry> parseInputScript(const std::string& text, const std::string& name,
                                          std::vector<int>* malformedLines) {
    std::vector<ScriptEntry> entries;
    std::istringstream lines(text);
    std::string line;
    // Numbers start at 1 and count blank and comment lines as well.
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        // A line that is only whitespace once its comment is cut is skipped, not counted as
        // malformed.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        ScriptEntry e;
        if (parseLine(words, e)) entries.push_back(e);
        else if (malformedLines) malformedLines->push_back(number);
        else hostLog("%s:%d: malformed input script line skipped", name.c_str(), number);
    }
    return entries;
}

const ScriptState& InputScript::at(uint32_t framesShown, uint64_t milliseconds) {
    // A new presentation count restarts the idle timer at the current time; before that the timer
    // counts from 0.
    if (framesShown != framesSeen) {
        framesSeen = framesShown;
        quietSince = milliseconds;
    }
    while (next < entries.size()) {
        const ScriptEntry& e = entries[next];
        bool due = false;
        switch (e.when) {
            // Counts start at 0, so "frame N" is due once more than N frames have been presented;
            // "frame 0" is due after the first presentation.
            case ScriptEntry::When::Frame: due = framesShown > e.at; break;
            case ScriptEntry::When::Milliseconds: due = milliseconds >= e.at; break;
            // The first test keeps the unsigned subtraction from wrapping when the clock reads
            // earlier than quietSince.
            case ScriptEntry::When::Idle: due = milliseconds >= quietSince && milliseconds - quietSince >= e.at; break;
        }
        if (!due) break;
        // Each applied entry restarts the idle timer, so successive idle entries are spaced by
        // their own T.
        quietSince = milliseconds;
        switch (e.what) {
            case ScriptEntry::What::Buttons: state.buttons = e.buttons; break;
            case ScriptEntry::What::Touch: state.touch = e.touch; break;
            // Release keeps the last coordinates and only drops the pressure.
            case ScriptEntry::What::Release: state.touch.pressure = 0; break;
            case ScriptEntry::What::End: break;
        }
        ++next;
        if (e.what == ScriptEntry::What::End) {
            // Nothing after the end is read: the exit combination holds.
            state.buttons = EXIT_COMBINATION;
            // Jumping to the end makes every later call return the same state without reading
            // further entries.
            next = entries.size();
        }
    }
    // The reference points into this script and lasts only as long as the script does; a reload of
    // the settings replaces the script.
    return state;
}

TouchSample rawTouchFromScreen(const TouchCalibration& cal, int sx, int sy) {
    if (sx < 0) sx = 0;
    if (sx > 319) sx = 319;
    if (sy < 0) sy = 0;
    if (sy > 239) sy = 239;
    uint16_t x = rawFromScreen([&cal](uint16_t raw) { return touchScreenX(cal, raw); }, sx);
    uint16_t y = rawFromScreen([&cal](uint16_t raw) { return touchScreenY(cal, raw); }, sy);
    // Pressure 1 marks the sample as a touch.
    return {1, x, y};
}

TouchSample rawTouchFromScreen(int sx, int sy) {
    TouchCalibration cal = DEFAULT_TOUCH_CALIBRATION;
    // The default is replaced by the calibration file when the file is read. The file is read
    // again on every call.
    readTouchCalibrationFile(cal);
    return rawTouchFromScreen(cal, sx, sy);
}
