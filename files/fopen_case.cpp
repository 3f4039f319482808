#include "files/fopen_case.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace {

bool writesOrAppends(const char* mode) {
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
}

bool opensForReading(const char* path) {
    FILE* probe = std::fopen(path, "rb");
    if (probe == nullptr) return false;
    std::fclose(probe);
    return true;
}

// Finds the entry of the path's folder whose name equals the last component
// without regard to case; every folder on the way must match exactly. The
// candidate is empty when there is none. With log set the search tells what
// it does on standard output.
std::string caseInsensitiveCandidate(const std::string& path, bool log) {
    std::string folder = ".";
    std::string wanted = path;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        if (log) std::puts("internal error: relative pathname and non-matching case sensitivity");
        folder = path.substr(0, slash);
        wanted = path.substr(slash + 1);
    }
    // A file right under the root has an empty folder text; it is the root.
    const char* folderToRead = folder.empty() ? "/" : folder.c_str();
    DIR* dir = opendir(folderToRead);
    if (dir == nullptr) {
        if (log) {
            std::printf("cannot read directory %s - watch case sensitivity for directory names!\n", folderToRead);
            std::puts("fopen_case - bailing out");
        }
        return std::string();
    }
    std::string match;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            match = entry->d_name;
            break;
        }
    }
    closedir(dir);
    if (match.empty()) {
        if (log) std::puts("fopen_case - bailing out");
        return std::string();
    }
    return slash == std::string::npos ? match : folder + "/" + match;
}

}  // namespace

FILE* fopen_case(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    if (writesOrAppends(mode)) return std::fopen(path, mode);
    if (opensForReading(path)) {
        FILE* stream = std::fopen(path, mode);
        if (stream != nullptr) return stream;
    }
    std::printf("fopen(\"%s\", \"rb\") failed. Mode is %s\n", path, mode);
    std::string candidate = caseInsensitiveCandidate(path, true);
    if (candidate.empty()) return nullptr;
    FILE* stream = std::fopen(candidate.c_str(), mode);
    std::printf("can open(\"%s\", \"%s\");\n", candidate.c_str(), mode);
    return stream;
}

std::string caseResolvedPath(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return std::string();
    if (writesOrAppends(mode) || opensForReading(path)) return path;
    return caseInsensitiveCandidate(path, false);
}
