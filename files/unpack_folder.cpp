/*
 * Chooses, once per process, the folder that unpacked entries are written to, and records whether
 * this process created it, so that removal touches only a folder it made. On the console the
 * folder is fixed. On the host the WOBBET_SD_DIR setting is tried first, then a mkdtemp folder
 * under TMPDIR or /tmp. If every way fails, the folder text stays empty and chosen stays set, so
 * later calls don't retry until removeUnpackFolder resets the state.
 */
#include "files/unpack_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct FolderState {
    bool chosen = false;
    bool madeHere = false;
    std::string folder;
};

// Never destroyed: END, as an exit-time handler, removes the folder after
// static objects made later than its registration are gone.
FolderState& state() {
    static auto* s = new FolderState;
    return *s;
}

#if !defined(WOBBET_CONSOLE_BUILD)
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder the setting names, made when missing.
bool folderFromSetting(FolderState& s) {
    const char* setting = std::getenv("WOBBET_SD_DIR");
    if (setting == nullptr || setting[0] == 0) return false;
    std::string folder = withSlash(setting);
    if (folder.size() > UNPACK_FOLDER_MAX_LENGTH) {
        std::printf("WOBBET_SD_DIR refused: longer than %d bytes: %s\n", static_cast<int>(UNPACK_FOLDER_MAX_LENGTH),
                    folder.c_str());
        return false;
    }
    // A folder that already existed is used but not marked as made here, so removal leaves it
    // alone.
    if (mkdir(folder.c_str(), 0700) == 0) {
        s.madeHere = true;
    } else if (errno != EEXIST || !isDirectory(folder)) {
        std::printf("WOBBET_SD_DIR refused: cannot make folder %s\n", folder.c_str());
        return false;
    }
    s.folder = folder;
    return true;
}

// A fresh private folder under the temporary folder.
bool privateFolder(FolderState& s) {
    std::string base = "/tmp";
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] == '/') base = tmp;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/wobbet-XXXXXX";
    // The folder made from the pattern gets a '/' appended, so the pattern plus one byte must fit
    // the limit; a TMPDIR too long for that falls back to /tmp.
    if (pattern.size() + 1 > UNPACK_FOLDER_MAX_LENGTH && base != "/tmp") pattern = "/tmp/wobbet-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // mkdtemp makes the folder with mode 0700.
    if (mkdtemp(buffer.data()) == nullptr) {
        std::printf("cannot make a folder for unpacked files: %s\n", pattern.c_str());
        return false;
    }
    s.folder = withSlash(buffer.data());
    s.madeHere = true;
    return true;
}
#endif

}  // namespace

const std::string& unpackFolder() {
    FolderState& s = state();
    if (!s.chosen) {
        s.chosen = true;
#if defined(WOBBET_CONSOLE_BUILD)
        s.folder = "/mnt/sd/";
#else
        if (!folderFromSetting(s)) privateFolder(s);
#endif
    }
    return s.folder;
}

void removeUnpackFolder() {
    FolderState& s = state();
    // rmdir removes only an empty folder, so any files still left in it keep it in place.
    if (s.madeHere) rmdir(s.folder.c_str());
    s = FolderState();
}
