#include "runtime/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t PATH_TEXT_SIZE = 1024;

std::string selfExeTarget() {
    char buffer[PATH_TEXT_SIZE];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

// The shell leaves the program's path in "_"; any other starter may leave
// something stale there, so it counts only when it resolves to this very
// executable and fits the text.
bool pathFromUnderscore(RtString& folder) {
    const char* underscore = std::getenv("_");
    if (underscore == nullptr || underscore[0] == 0) return false;
    char* resolved = realpath(underscore, nullptr);
    if (resolved == nullptr) return false;
    std::string path(resolved);
    std::free(resolved);
    if (path.size() >= PATH_TEXT_SIZE || path != selfExeTarget()) return false;
    folder.assignCString(path.c_str());
    return true;
}

void pathFromProc(RtString& folder) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
    char* buffer = folder.writableBuffer(PATH_TEXT_SIZE);
    ssize_t n = readlink(link, buffer, 512);
    if (n < 0) {
        buffer[0] = 0;
        folder.recountLength();
        std::puts("exepath via /proc/ failed");
        return;
    }
    buffer[n] = 0;
    folder.recountLength();
    std::printf("exepath via /proc/ = %s\n", folder.cStr());
}

}  // namespace

void findExecutableFolder(RtString& folder) {
    folder.reserve(PATH_TEXT_SIZE);
    folder.truncateAt(0);
    if (!pathFromUnderscore(folder)) pathFromProc(folder);

    // Index 0 is never examined, so a path whose only separator leads it
    // stays whole.
    for (int32_t i = folder.lengthValue(); i >= 1; --i) {
        char c = static_cast<char>(folder.charAt(i));
        if (c == '/' || c == '\\') {
            folder.truncateAt(i);
            break;
        }
    }
    int ok = chdir(folder.cStr()) == 0 ? 1 : 0;
    std::printf("chdir(\"%s\") = %d\n", folder.cStr(), ok);
}
