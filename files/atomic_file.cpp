#include "files/atomic_file.h"

#include "files/fopen_case.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts at a name nobody has taken before giving up.
constexpr int NAME_ATTEMPTS = 100;

std::atomic<uint32_t> nextNumber{0};
std::atomic<AtomicFileCommitHook> commitHook{nullptr};

// The folder part of a path, its last '/' kept ("" for a bare name).
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A target that is a symbolic link is written through: the link stays and
// the file it names is replaced.
std::string followLink(const std::string& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const char* target) {
    discard();
    failed = false;
    if (target == nullptr || *target == 0) return false;
    targetPath = caseResolvedPath(target, "wb");
    if (targetPath.empty()) return false;
    targetPath = followLink(targetPath);

    struct stat existing{};
    bool exists = ::stat(targetPath.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        file = std::fopen(targetPath.c_str(), "wb");
        return file != nullptr;
    }
    // The new file lies in the target's own folder so that the rename
    // replaces the target in one step, never across file systems. The name
    // does not grow with the target's, so a long target name still fits.
    std::string folder = folderOf(targetPath);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string candidate = folder + ".wobbet-" + std::to_string(::getpid()) + "-" +
                                std::to_string(nextNumber++) + ".part";
        // Created as fopen creates files, so a new target has the usual mode.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A replaced file keeps its permission bits.
        if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
        file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        temporaryPath = candidate;
        return true;
    }
    return false;
}

bool AtomicFile::write(const void* bytes, size_t count) {
    if (file == nullptr || failed) return false;
    if (count > 0 && std::fwrite(bytes, 1, count, file) != count) failed = true;
    return !failed;
}

bool AtomicFile::commit() {
    if (file == nullptr) return false;
    if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
    if (!failed && !temporaryPath.empty() && ::fsync(::fileno(file)) != 0) failed = true;
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (failed) {
        discard();
        return false;
    }
    if (temporaryPath.empty()) return true;
    if (AtomicFileCommitHook hook = commitHook.load()) hook(temporaryPath.c_str(), targetPath.c_str());
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        discard();
        return false;
    }
    temporaryPath.clear();
    return true;
}

void AtomicFile::discard() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        std::remove(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

void setAtomicFileCommitHook(AtomicFileCommitHook hook) { commitHook.store(hook); }

bool writeWholeFileAtomically(const char* target, const uint8_t* bytes, size_t count) {
    AtomicFile out;
    if (!out.open(target)) return false;
    out.write(bytes, count);
    return out.commit();
}
