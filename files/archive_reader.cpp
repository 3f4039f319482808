/*
 * Reads the archive through one stream with positioned reads that are checked against the file
 * size. The footer gives the directory position, records are then read one after another from
 * there, and each record's block is located, checked against the file and read whole, read for its
 * length word alone, or unpacked. The remembered stream position lets back-to-back reads skip the
 * seek.
 */
#include "files/archive_reader.h"

#include "files/le32.h"

#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>

bool ArchiveReader::readAt(int64_t position, void* into, size_t length) {
    // The bound is written as a subtraction so that position plus length cannot overflow; a
    // position equal to fileSize passes only for a zero-length read.
    if (position < 0 || position > fileSize || static_cast<int64_t>(length) > fileSize - position) return false;
    if (position != streamPosition) {
        // Marked unknown before seeking, so a failed seek leaves no stale position behind.
        streamPosition = -1;
        if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    }
    if (length != 0 && std::fread(into, 1, length, file) != length) {
        streamPosition = -1;
        return false;
    }
    streamPosition = position + static_cast<int64_t>(length);
    return true;
}

ArchiveFooter ArchiveReader::readFooter() {
    struct stat info{};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return ArchiveFooter::Unreadable;
    fileSize = static_cast<int64_t>(info.st_size);
    uint8_t footer[ARCHIVE_FOOTER_SIZE];
    // A file shorter than the footer gives a negative position, which readAt refuses, so it counts
    // as unreadable.
    if (!readAt(fileSize - ARCHIVE_FOOTER_SIZE, footer, sizeof footer)) return ArchiveFooter::Unreadable;
    if (std::memcmp(footer, ARCHIVE_MAGIC, sizeof ARCHIVE_MAGIC) != 0) return ArchiveFooter::NotAnArchive;
    // The offset follows the three magic bytes; in a 1000-byte file an offset of -100 puts the
    // directory at 900.
    int32_t offset = readLe32(footer + 3);
    fromEnd = offset < 0;
    directoryPosition = fromEnd ? fileSize + offset : offset;
    return ArchiveFooter::Found;
}

bool ArchiveReader::nextRecord(ArchiveRecord& record) {
    uint8_t nameLength = 0;
    // A length byte of 0 closes the directory.
    if (!readAt(directoryPosition, &nameLength, 1) || nameLength == 0) return false;
    uint8_t rest[ARCHIVE_NAME_MAX + 8];
    // The name and the two little-endian words come in one read; nameLength is at most 255, so
    // rest always has room.
    if (!readAt(directoryPosition + 1, rest, nameLength + 8u)) return false;
    std::memcpy(record.name, rest, nameLength);
    record.name[nameLength] = 0;
    record.dataOffset = readLe32(rest + nameLength);
    record.storedSize = readLe32(rest + nameLength + 4);
    // A 5-byte name moves the position on by 1 + 5 + 8 = 14.
    directoryPosition += 1 + nameLength + 8;
    return true;
}

bool ArchiveReader::findRecord(const char* wanted, ArchiveRecord& record) {
    while (nextRecord(record)) {
        if (strcasecmp(record.name, wanted) == 0) return true;
    }
    return false;
}

bool ArchiveReader::blockPosition(const ArchiveRecord& record, int64_t& position) const {
    // Fewer than 4 bytes cannot hold the length word; the upper bound is the largest block method
    // 1 can store.
    if (record.storedSize < 4 || record.storedSize > packerMethod1Bound(PACKER_MAX_BLOCK_LENGTH)) return false;
    position = fromEnd ? fileSize + record.dataOffset : record.dataOffset;
    return position >= 0 && position <= fileSize - record.storedSize;
}

bool ArchiveReader::readBlock(const ArchiveRecord& record, std::vector<uint8_t>& block) {
    int64_t position = 0;
    if (!blockPosition(record, position)) return false;
    try {
        // Allocation failure is turned into a false result rather than an exception.
        block.resize(static_cast<size_t>(record.storedSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return readAt(position, block.data(), block.size());
}

bool ArchiveReader::readBlock(const ArchiveRecord& record, StoredBlock& block) {
    int64_t position = 0;
    if (!blockPosition(record, position)) return false;
    const size_t size = static_cast<size_t>(record.storedSize);
    // A buffer that is large enough is kept, and only size changes to this block's size.
    if (block.capacity < size) {
        block.release();
        block.bytes.reset(new (std::nothrow) uint8_t[size]);
        if (!block.bytes) return false;
        block.capacity = size;
    }
    block.size = size;
    return readAt(position, block.bytes.get(), size);
}

bool ArchiveReader::readStoredLength(const ArchiveRecord& record, int32_t& length) {
    int64_t position = 0;
    uint8_t word[4];
    if (!blockPosition(record, position) || !readAt(position, word, sizeof word)) return false;
    length = readLe32(word);
    return true;
}

const char* archiveEntryComponent(const char* name) {
    const char* component = name;
    // "models\\ship.x" gives "ship.x"; a name ending in a separator gives an empty component.
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '/' || *p == '\\') component = p + 1;
    }
    return component;
}

int32_t storedBlockLength(const std::vector<uint8_t>& block) {
    return block.size() < 4 ? -1 : readLe32(block.data());
}

bool storedLengthBelievable(int32_t length, int32_t storedSize) {
    return length >= 0 && length <= PACKER_MAX_BLOCK_LENGTH && length <= packerMethod1MostUnpacked(storedSize);
}

bool unpackStoredBlock(const uint8_t* block, size_t size, Packer& packer) {
    // Sizes above INT32_MAX are refused because the packer and the length check take an int32
    // size.
    if (size < 4 || size > static_cast<size_t>(INT32_MAX)) return false;
    const int32_t length = readLe32(block);
    if (!storedLengthBelievable(length, static_cast<int32_t>(size))) return false;
    packer.method = PACKER_METHOD_LZO;
    const int32_t produced = packer.unpack(block, static_cast<int32_t>(size));
    // Both tests are needed: a packer that did not fail can still produce fewer bytes than the
    // block named.
    return !packer.failed() && produced == length;
}
