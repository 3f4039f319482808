// Reading the packed data archive (".sbx"): entry blocks, a directory of
// records closed by a byte 0, and a 7-byte footer "sbX" + int32 directory
// offset. A negative directory offset counts it, and every data offset, from
// the end of the file. The archive is outside input: every seek and read is
// checked and positions outside the file are refused.
#pragma once

#include "files/packer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr char ARCHIVE_MAGIC[3] = {'s', 'b', 'X'};
constexpr int ARCHIVE_FOOTER_SIZE = 7;
constexpr int ARCHIVE_NAME_MAX = 255;

// One directory record: name (no folder part), where its block lies and how
// long the block is.
struct ArchiveRecord {
    char name[ARCHIVE_NAME_MAX + 1];
    int32_t dataOffset;
    int32_t storedSize;
};

enum class ArchiveFooter { Found, Unreadable, NotAnArchive };

class ArchiveReader {
public:
    // The stream stays the caller's.
    explicit ArchiveReader(FILE* file) : file(file) {}

    // Reads the footer and places the reader at the first record.
    ArchiveFooter readFooter();

    // The next record in directory order; false at the directory's end or
    // when a read fails.
    bool nextRecord(ArchiveRecord& record);

    // The first record, in directory order, whose name equals the wanted
    // name without regard to case.
    bool findRecord(const char* wanted, ArchiveRecord& record);

    // The record's stored block: at least 4 bytes, inside the file.
    bool readBlock(const ArchiveRecord& record, std::vector<uint8_t>& block);

    bool offsetsFromEnd() const { return fromEnd; }
    int64_t size() const { return fileSize; }

private:
    bool readAt(int64_t position, void* into, size_t length);

    FILE* file;
    int64_t fileSize = 0;
    int64_t directoryPosition = 0;
    bool fromEnd = false;
};

// The part of a data-file name that the directory is searched for: what
// follows its last '/' or '\'.
const char* archiveEntryComponent(const char* name);

// The unpacked length a stored block names.
int32_t storedBlockLength(const std::vector<uint8_t>& block);

// Unpacks a stored block with method 1. True only when the named length is
// 0..PACKER_MAX_BLOCK_LENGTH and exactly that many bytes came out.
bool unpackStoredBlock(const std::vector<uint8_t>& block, Packer& packer);
