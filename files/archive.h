// The program's packed data archive as loaders see it: resolveArchiveFile
// turns a data-file name into a path that opens for reading, a real file
// first, else the archive entry of that name unpacked to a temporary file.
// Two archive slots live from start-up to shut-down; only the primary one is
// searched.
#pragma once

#include "values/rt_string.h"

#include <cstdint>

constexpr int ARCHIVE_PATH_SIZE = 1024;

// The output buffer a caller of resolveArchiveFile provides holds at least
// this many bytes (and at least the name, when it is a separate buffer).
constexpr int ARCHIVE_OUTPUT_SIZE = 512;

struct ArchiveSlot {
    // 1 after the names were set, 0 once the archive proved to be missing,
    // unnamed or not an archive.
    uint8_t enabled;
    char archivePath[ARCHIVE_PATH_SIZE];
    // The one file last unpacked from this slot's archive; empty when none.
    char temporaryPath[ARCHIVE_PATH_SIZE];

    // Enabled again, the temporary file deleted, both paths empty.
    void reset();
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ArchiveSlot) == 1 + 2 * ARCHIVE_PATH_SIZE, "slot layout");
#endif

extern ArchiveSlot* primaryArchive;
extern ArchiveSlot* secondaryArchive;

// A new slot: enabled, both paths empty.
ArchiveSlot* createArchiveSlot();

// Resets the slot (deleting its temporary file), frees it, nulls the pointer.
// A null slot is skipped.
void releaseArchiveSlot(ArchiveSlot*& slot);

// 1 when output holds a path that opens for reading, 0 otherwise (output then
// holds the name unchanged or is empty). name and output may be one buffer.
// Every call deletes the file the previous call unpacked from the slot.
int resolveArchiveFile(ArchiveSlot* slot, const char* name, char* output);

// Resets both slots and names their archives; an empty text gives an empty
// path, and so does a path that does not fit.
void setArchiveNames(const RtString& primaryName, const RtString& secondaryName);
