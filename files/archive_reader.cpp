#include "files/archive_reader.h"

#include "files/le32.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

bool ArchiveReader::readAt(int64_t position, void* into, size_t length) {
    if (position < 0 || position > fileSize || static_cast<int64_t>(length) > fileSize - position) return false;
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    return length == 0 || std::fread(into, 1, length, file) == length;
}

ArchiveFooter ArchiveReader::readFooter() {
    struct stat info{};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return ArchiveFooter::Unreadable;
    fileSize = static_cast<int64_t>(info.st_size);
    uint8_t footer[ARCHIVE_FOOTER_SIZE];
    if (!readAt(fileSize - ARCHIVE_FOOTER_SIZE, footer, sizeof footer)) return ArchiveFooter::Unreadable;
    if (std::memcmp(footer, ARCHIVE_MAGIC, sizeof ARCHIVE_MAGIC) != 0) return ArchiveFooter::NotAnArchive;
    int32_t offset = readLe32(footer + 3);
    fromEnd = offset < 0;
    directoryPosition = fromEnd ? fileSize + offset : offset;
    return ArchiveFooter::Found;
}

bool ArchiveReader::nextRecord(ArchiveRecord& record) {
    uint8_t nameLength = 0;
    if (!readAt(directoryPosition, &nameLength, 1) || nameLength == 0) return false;
    uint8_t rest[ARCHIVE_NAME_MAX + 8];
    if (!readAt(directoryPosition + 1, rest, nameLength + 8u)) return false;
    std::memcpy(record.name, rest, nameLength);
    record.name[nameLength] = 0;
    record.dataOffset = readLe32(rest + nameLength);
    record.storedSize = readLe32(rest + nameLength + 4);
    directoryPosition += 1 + nameLength + 8;
    return true;
}

bool ArchiveReader::findRecord(const char* wanted, ArchiveRecord& record) {
    while (nextRecord(record)) {
        if (strcasecmp(record.name, wanted) == 0) return true;
    }
    return false;
}

bool ArchiveReader::readBlock(const ArchiveRecord& record, std::vector<uint8_t>& block) {
    if (record.storedSize < 4 || record.storedSize > packerMethod1Bound(PACKER_MAX_BLOCK_LENGTH)) return false;
    int64_t position = fromEnd ? fileSize + record.dataOffset : record.dataOffset;
    block.resize(static_cast<size_t>(record.storedSize));
    return readAt(position, block.data(), block.size());
}

const char* archiveEntryComponent(const char* name) {
    const char* component = name;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '/' || *p == '\\') component = p + 1;
    }
    return component;
}

int32_t storedBlockLength(const std::vector<uint8_t>& block) {
    return block.size() < 4 ? -1 : readLe32(block.data());
}

bool unpackStoredBlock(const std::vector<uint8_t>& block, Packer& packer) {
    int32_t length = storedBlockLength(block);
    if (length < 0 || length > PACKER_MAX_BLOCK_LENGTH) return false;
    packer.method = PACKER_METHOD_LZO;
    int32_t produced = packer.unpack(block.data(), static_cast<int32_t>(block.size()));
    return !packer.failed() && produced == length;
}
