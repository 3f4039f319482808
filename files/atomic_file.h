// Replacing a file whole: the new contents go to a new file in the target's
// folder, which takes the target's place by rename only once every write and
// the close succeeded, so a failed write never destroys the old file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the new file beside the target (the path fopen_case opens for
    // writing that name); false when that is not possible.
    bool open(const char* target);
    // False on a write error; nothing more is written after one.
    bool write(const void* bytes, size_t count);
    // The open stream, for writers that print; its errors are seen by commit.
    FILE* stream() const { return file; }
    // Closes the new file and puts it in the target's place; false (and the
    // new file removed) when any write, the close or the rename failed.
    bool commit();

private:
    void discard();

    std::string targetPath;
    std::string temporaryPath;
    FILE* file = nullptr;
    bool failed = false;
};

// Opens a replacement for path, lets writer fill it (false from the writer
// abandons it) and commits it. True when the file was replaced.
bool replaceFileAtomically(const char* path, const std::function<bool(ReplacementFile&)>& writer);
