// Whole-file writes that never leave the target half-written: the bytes go
// to a new file beside the target (the path fopen_case opens for writing
// that name), every write is checked, and only a file that was written,
// flushed and closed without error is renamed into the target's place. On
// any failure, or when the writer is dropped without a commit, the new file
// is removed and the old target stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the new file beside the target; false when that is not
    // possible. A target that exists and is not a regular file (a device, a
    // pipe) is written in place, as it cannot be replaced.
    bool open(const char* target);
    // False on a write error; nothing more is written after one.
    bool write(const void* bytes, size_t count);
    // The open stream, for writers that fill it themselves (libpng); their
    // errors are seen by commit through the stream's error flag.
    FILE* stream() const { return file; }
    // Marks the file as failed: commit will not replace the target.
    void fail() { failed = true; }
    // Flushes, syncs and closes the new file and puts it in the target's
    // place; false (and the new file removed) when any write, the close or
    // the rename failed.
    bool commit();
    // Drops the new file; the target stays untouched.
    void discard();

private:
    std::string targetPath;
    std::string temporaryPath;  // empty when writing in place
    FILE* file = nullptr;
    bool failed = false;
};

// A test seam: called with the new file's and the target's paths after the
// new file is closed and before it is renamed, so that a test can end the
// process right there. Null (the default) calls nothing.
using AtomicFileCommitHook = void (*)(const char* temporaryPath, const char* targetPath);
void setAtomicFileCommitHook(AtomicFileCommitHook hook);

// Writes the whole byte run to the target through an AtomicFile; true only
// when the target now holds exactly these bytes.
bool writeWholeFileAtomically(const char* target, const uint8_t* bytes, size_t count);
