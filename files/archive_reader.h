// Reading the packed data archive (".sbx"): entry blocks, a directory of
// records closed by a byte 0, and a 7-byte footer "sbX" + int32 directory
// offset. A negative directory offset counts it, and every data offset, from
// the end of the file. The archive is outside input: every seek and read is
// checked and positions outside the file are refused.
#pragma once

#include "files/packer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// A stored block in a buffer that is kept from one read to the next and only
// replaced when too small; its bytes are not set before they are read in.
struct StoredBlock {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    size_t capacity = 0;

    void release() {
        bytes.reset();
        size = 0;
        capacity = 0;
    }
};

class ArchiveReader {
public:
    // The stream stays the caller's, who leaves it to the reader while the
    // reader is in use.
    explicit ArchiveReader(FILE* file) : file(file) {}

    // Reads the footer and places the reader at the first record.
    ArchiveFooter readFooter();

    // The next record in directory order; false at the directory's end or
    // when a read fails.
    bool nextRecord(ArchiveRecord& record);

    // The first record, in directory order, whose name equals the wanted
    // name without regard to case.
    bool findRecord(const char* wanted, ArchiveRecord& record);

    // The record's stored block: at least 4 bytes, inside the file. Its size
    // is checked against the file before any room is made for it, so a
    // record claiming a huge block costs nothing; false also when no room
    // can be had.
    bool readBlock(const ArchiveRecord& record, std::vector<uint8_t>& block);
    bool readBlock(const ArchiveRecord& record, StoredBlock& block);

    // The unpacked length that the record's block names, read alone.
    bool readStoredLength(const ArchiveRecord& record, int32_t& length);

    bool offsetsFromEnd() const { return fromEnd; }
    int64_t size() const { return fileSize; }

private:
    bool readAt(int64_t position, void* into, size_t length);
    // Where the record's block starts, when a block of its stored size fits
    // the file there.
    bool blockPosition(const ArchiveRecord& record, int64_t& position) const;

    FILE* file;
    int64_t fileSize = 0;
    int64_t directoryPosition = 0;
    // Where the stream stands after the last read, -1 when unknown: records
    // follow one another, and a read that starts there needs no seek, which
    // would throw away what the stream has buffered.
    int64_t streamPosition = -1;
    bool fromEnd = false;
};

// The part of a data-file name that the directory is searched for: what
// follows its last '/' or '\'.
const char* archiveEntryComponent(const char* name);

// The unpacked length a stored block names.
int32_t storedBlockLength(const std::vector<uint8_t>& block);

// True when a block of storedSize bytes can unpack to length bytes with
// method 1: 0..PACKER_MAX_BLOCK_LENGTH, and no more than its stream can
// yield.
bool storedLengthBelievable(int32_t length, int32_t storedSize);

// Unpacks a stored block with method 1. True only when the named length is
// believable and exactly that many bytes came out.
bool unpackStoredBlock(const uint8_t* block, size_t size, Packer& packer);
inline bool unpackStoredBlock(const std::vector<uint8_t>& block, Packer& packer) {
    return unpackStoredBlock(block.data(), block.size(), packer);
}
