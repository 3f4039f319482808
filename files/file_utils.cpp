/*
 * Thin wrappers over stdio and POSIX stat for the language's file commands. Lookups go through
 * fopen_case, so names that differ only in case are found, while deleteFile uses the name exactly
 * as given. copyFile opens the source, rejects non-regular files and the source itself by device
 * and inode, then copies by measured size and removes a partial destination.
 */
#include "files/file_utils.h"

#include "files/fopen_case.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t COPY_BLOCK = 4096;

bool isRegular(FILE* opened) {
    struct stat info{};
    return fstat(fileno(opened), &info) == 0 && S_ISREG(info.st_mode);
}

// If the destination does not exist its stat fails, and the answer is false, so the copy goes
// ahead.
bool sameFile(FILE* opened, const char* path) {
    struct stat a{}, b{};
    if (fstat(fileno(opened), &a) != 0 || stat(path, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

double fileExists(const RtString& name) {
    FILE* f = fopen_case(name.cStr(), "rb");
    if (f == nullptr) return 0.0;
    std::fclose(f);
    return 1.0;
}

double getFileSize(const RtString& name) {
    FILE* f = fopen_case(name.cStr(), "rb");
    if (f == nullptr) return 0.0;
    struct stat info{};
    double size = 0.0;
    if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        size = info.st_size > INT64_C(4294967295) ? 4294967295.0 : static_cast<double>(info.st_size);
    std::fclose(f);
    return size;
}

int deleteFile(const RtString& name) { return std::remove(name.cStr()) == 0 ? 0 : -1; }

void copyFile(const RtString& source, const RtString& destination) {
    FILE* in = fopen_case(source.cStr(), "rb");
    if (in == nullptr) return;
    // A folder or device has no size to copy; opening the source itself for
    // writing would empty it before the copy.
    if (!isRegular(in) || sameFile(in, destination.cStr())) {
        std::fclose(in);
        return;
    }
    FILE* out = fopen_case(destination.cStr(), "wb");
    if (out == nullptr) out = std::fopen(destination.cStr(), "wb");
    if (out == nullptr) {
        std::printf("can't write to file: %s\n", destination.cStr());
        std::fclose(in);
        return;
    }
    // The size comes from seeking to the end. If it cannot be had, ok is false, nothing is copied,
    // and the destination is removed.
    bool ok = std::fseek(in, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(in) : -1;
    ok = size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
    std::vector<char> block(COPY_BLOCK);
    for (long left = size; ok && left > 0;) {
        // A 10000-byte source is copied as 4096, 4096 and 1808 bytes.
        size_t n = left < static_cast<long>(COPY_BLOCK) ? static_cast<size_t>(left) : COPY_BLOCK;
        ok = std::fread(block.data(), 1, n, in) == n && std::fwrite(block.data(), 1, n, out) == n;
        left -= static_cast<long>(n);
    }
    std::fclose(in);
    // Closing the output flushes its buffered bytes, so a failed close marks the copy as failed
    // too.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(destination.cStr());
}

int directoryExists(const char* name) {
    struct stat info{};
    return name != nullptr && stat(name, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

void getCurrentDirectory(RtString& result) {
    result.constructEmpty();
    // Deep folders need more than any fixed buffer: grow until it fits.
    std::vector<char> buffer(260);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // The buffer doubles from 260 bytes; the largest size tried is 17039360. Any other error,
        // or exceeding that size, leaves one NUL, so the result becomes "/".
        if (errno != ERANGE || buffer.size() > (size_t(1) << 24)) {
            buffer.assign(1, 0);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    result.assignCString(buffer.data());
    result.backslashToSlash();
    if (result.length == 0 || result.cStr()[result.length - 1] != '/') result.appendCString("/");
}
