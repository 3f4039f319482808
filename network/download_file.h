// The file a download writes: a new file in the target's folder that takes
// the place of the target (the path fopen_case opens for writing that name)
// only when the download is whole, and is removed otherwise, so the old file
// survives every failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class DownloadFile {
public:
    DownloadFile() = default;
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates the new file beside the target; false when that is not possible.
    bool open(const char* target);
    // False on a write error; nothing more is written after one.
    bool write(const uint8_t* bytes, size_t count);
    // Closes the new file and puts it in the target's place; false (and the
    // new file removed) when any write, the close or the rename failed.
    bool commit();

private:
    void discard();

    std::string targetPath;
    std::string temporaryPath;
    FILE* stream = nullptr;
    bool failed = false;
};
