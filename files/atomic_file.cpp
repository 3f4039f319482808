#include "files/atomic_file.h"

#include "files/fopen_case.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Attempts at a name nobody has taken before giving up.
constexpr int NAME_ATTEMPTS = 100;

std::atomic<uint32_t> nextNumber{0};

// The folder part of a path, its last '/' kept ("" for a bare name).
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open(const char* target) {
    discard();
    if (target == nullptr || *target == 0) return false;
    targetPath = caseResolvedPath(target, "wb");
    if (targetPath.empty()) return false;
    // The new file lies in the target's own folder so that the rename
    // replaces the target in one step, never across file systems. The name
    // does not grow with the target's, so a long target name still fits.
    std::string folder = folderOf(targetPath);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string candidate = folder + ".new-" + std::to_string(::getpid()) + "-" +
                                std::to_string(nextNumber++) + ".part";
        // Created as fopen creates files, so the finished file has the usual mode.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        temporaryPath = candidate;
        failed = false;
        return true;
    }
    return false;
}

bool ReplacementFile::write(const void* bytes, size_t count) {
    if (file == nullptr || failed) return false;
    if (count > 0 && std::fwrite(bytes, 1, count, file) != count) failed = true;
    return !failed;
}

bool ReplacementFile::commit() {
    if (file == nullptr) return false;
    if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (!failed && std::rename(temporaryPath.c_str(), targetPath.c_str()) == 0) {
        temporaryPath.clear();
        return true;
    }
    discard();
    return false;
}

void ReplacementFile::discard() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        std::remove(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

bool replaceFileAtomically(const char* path, const std::function<bool(ReplacementFile&)>& writer) {
    ReplacementFile file;
    if (!file.open(path)) return false;
    if (!writer(file)) return false;
    return file.commit();
}
