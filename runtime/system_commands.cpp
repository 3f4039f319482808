/*
 * Implements the language's small system commands as free functions over runtime globals. Timers
 * read frame times kept elsewhere, and setScreen stores the new settings and passes them to the
 * graphics context when one exists. The shell command steps out of full-screen mode around
 * system(), and the program switch shuts the runtime down before execl. Text results come back
 * through RtString out-parameters that these functions construct or assign.
 */
#include "runtime/system_commands.h"

#include "graphics2d/graphics_context.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/exec_handover.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/lifecycle.h"
#include "runtime/platform_id.h"
#include "runtime/settings.h"
#include "values/number_text.h"
#include "values/saturate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

// Starts at 1; setRuntimeFlag turns any nonzero number into 1.
uint8_t runtimeFlag = 1;

double lastFrameDuration() {
    double duration = frameTimeNow - frameTimePrevious;
    // A zero or negative difference gives 1.0, so a caller dividing by the duration never divides
    // by zero.
    return duration <= 0 ? 1.0 : duration;
}

double millisecondsSinceInit() { return runtimeClockMs() - frameTimeOrigin; }

void sleepMilliseconds(double ms) {
    uint32_t n = doubleToUint32(ms);
    timespec wait{};
    // Splits whole milliseconds into seconds and nanoseconds: 2500 gives 2 s and 500000000 ns.
    wait.tv_sec = static_cast<time_t>(n / 1000);
    wait.tv_nsec = static_cast<long>(n % 1000) * 1000000L;
    hw::sleepFor(&wait);
}

void setScreen(double width, double height, double fullScreen) {
    screenWidthSetting = doubleToInt32(width);
    screenHeightSetting = doubleToInt32(height);
    fullScreenSetting = doubleToInt32(fullScreen);
    if (graphicsContext != nullptr)
        graphicsContext->setScreenMode(screenWidthSetting, screenHeightSetting, 0, fullScreenSetting);
    for (int i = 0; i < 5; ++i) presentFrame();
}

double isFullScreen() { return graphicsContext != nullptr && graphicsContext->fullScreen != 0 ? 1.0 : 0.0; }

double runShellCommand(RtString& command, double wait, double& result) {
    // The shell's programs get the screen out of full-screen mode.
    const bool wasFullScreen = isFullScreen() != 0;
    // wasFullScreen is read first, because leaving full-screen mode would change what isFullScreen
    // reports.
    if (graphicsContext != nullptr) graphicsContext->leaveFullScreen();
    // The caller's string keeps the appended " &" after the call.
    if (wait == 0) command.appendCString(" &");
    prepareForShell();
    result = static_cast<double>(std::system(command.cStr()));
    // wasFullScreen can only be true when graphicsContext was non-null, so this dereference
    // follows that check.
    if (wasFullScreen) graphicsContext->enterFullScreen();
    return 1.0;
}

void runProgramInstead(const RtString& program) {
    shutdownRuntime();
    RtText path;
    path.get().assign(program);
    prepareForExec();
    // execl returns only on failure, so the message and endCommand run only then.
    execl(path.cStr(), path.cStr(), static_cast<char*>(nullptr));
    std::printf("failed to call: %s\n", path.cStr());
    endCommand();
}

void getCommandLine(RtString& result) { result.constructCopy(commandLineText); }

double changeDirectory(const RtString& path) {
    // Gives 1 on success and 0 on failure, and echoes the outcome to standard output.
    int ok = chdir(path.cStr()) == 0 ? 1 : 0;
    std::printf("chdir(\"%s\") = %d\n", path.cStr(), ok);
    return ok;
}

void debugPrintText(const RtString& text) { std::printf("%s", text.cStr()); }

namespace {

void toUpperInPlace(RtString& text) {
    // Only ASCII a to z are raised; every other byte stays as it is.
    for (uint32_t i = 0; i < text.length; ++i) {
        unsigned char c = text.charAt(static_cast<int32_t>(i));
        if (c >= 'a' && c <= 'z') text.setCharAt(static_cast<int32_t>(i), static_cast<unsigned char>(c - 'a' + 'A'));
    }
}

void appendTwoDigits(RtString& to, int value) {
    RtString field;
    formatNumberFixed(field, 2, 0, value);
    to.append(field);
    field.destroy();
}

void localTimeText(RtString& result) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char date[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; the date parts are not
    // padded, unlike the time parts below.
    std::snprintf(date, sizeof date, "%d-%d-%d ", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    result.assignCString(date);
    appendTwoDigits(result, parts.tm_hour);
    result.appendCString(":");
    appendTwoDigits(result, parts.tm_min);
    result.appendCString(":");
    appendTwoDigits(result, parts.tm_sec);
}

}  // namespace

void platformInfo(RtString& result, RtString& key) {
    // The result is constructed here, so each branch below only assigns to it.
    result.constructEmpty();
    toUpperInPlace(key);
    const char* k = key.cStr();
    if (k[0] == 0) {
        result.assignCString("LINUX");
    } else if (std::strncmp(k, "GLEXT:", 6) == 0) {
        result.assignCString("0");
    } else if (std::strcmp(k, "ID") == 0) {
        platformIdentifier(result);
    } else if (std::strcmp(k, "DEVICE") == 0) {
        result.assignCString("GP2X");
    } else if (std::strcmp(k, "TIME") == 0) {
        localTimeText(result);
    } else {
        // Keys that match no branch get "NO_DATA" rather than an empty text.
        result.assignCString("NO_DATA");
    }
}

namespace {
double movieUnsupported() {
    std::puts("PLAYMOVIE + LOOPMOVIE only on Win32");
    return 0;
}
}  // namespace

double playMovie() { return movieUnsupported(); }
double playMovieFile(const RtString&) { return movieUnsupported(); }
double loopMovieFile(const RtString&) { return movieUnsupported(); }

void setRuntimeFlag(double flag) { runtimeFlag = flag != 0 ? 1 : 0; }

// Always answers 0.
double getStartupValue() { return 0; }
