#include "files/archive.h"

#include "files/archive_reader.h"
#include "files/fopen_case.h"
#include "files/packer.h"
#include "files/unpack_folder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

char letterOf(int32_t value) {
    return static_cast<char>('A' + static_cast<uint32_t>(value) % 26u);
}

// The unpacked entry's file: the unpack folder, "sbx", a letter from the
// data offset and one from the stored size, then the name as the directory
// stores it.
std::string temporaryPathFor(const ArchiveRecord& record) {
    std::string path = unpackFolder();
    path += "sbx";
    path += letterOf(record.dataOffset);
    path += letterOf(record.storedSize);
    path += record.name;
    return path;
}

// Writes the unpacked bytes in one write. A file that was opened but not
// written whole is removed; a path that never opened is left alone (it may be
// something that is not ours).
bool writeWhole(const std::string& path, const uint8_t* bytes, int32_t length) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = length == 0 || std::fwrite(bytes, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
    bool closed = std::fclose(out) == 0;
    if (written && closed) return true;
    std::remove(path.c_str());
    return false;
}

// The work buffers of extraction, kept from one lookup to the next: a
// program loads its data files one after another, and fresh buffers cost a
// page fault for every 4 KB they hold. Buffers grown beyond this are given
// back after their lookup, so one large entry does not hold memory for the
// rest of the run.
constexpr size_t KEPT_BUFFER_BYTES = 1u << 20;

struct Extraction {
    Packer packer;
    StoredBlock block;

    void trim() {
        if (block.capacity > KEPT_BUFFER_BYTES) block.release();
        if (packer.outputCapacity() > KEPT_BUFFER_BYTES) packer.clear();
    }
};

// Made at the first extraction (null while it cannot be had); nothing of the
// packer's 256 KB of hash chains is touched by unpacking.
Extraction* extraction() {
    static std::unique_ptr<Extraction> kept;
    if (!kept) kept.reset(new (std::nothrow) Extraction);
    return kept.get();
}

// Gives the buffers back on every way out of a lookup that grew them.
struct Trimmed {
    Extraction* work;
    ~Trimmed() {
        if (work != nullptr) work->trim();
    }
};

int notFound(const std::string& name, char* output) {
    output[0] = 0;
    std::printf("can't open(3): %s\n", name.c_str());
    return 0;
}

// Closes the archive on every way out of a lookup.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using ArchiveFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int resolveArchiveFile(ArchiveSlot* slot, const char* name, char* output) {
    if (slot != nullptr && slot->temporaryPath[0] != 0) {
        std::remove(slot->temporaryPath);
        slot->temporaryPath[0] = 0;
    }
    if (name == nullptr || name[0] == 0) {
        if (output != nullptr) output[0] = 0;
        return 0;
    }
    if (output == nullptr) return 0;
    // name and output may be one buffer, which the failure paths empty; the
    // messages show the name as it came in.
    const std::string wantedName(name);

    if (FILE* real = fopen_case(wantedName.c_str(), "rb")) {
        std::fclose(real);
        std::memmove(output, wantedName.c_str(), wantedName.size() + 1);
        return 1;
    }
    if (slot == nullptr || !slot->enabled) {
        std::printf("can't open(0): %s\n", wantedName.c_str());
        return 0;
    }
    if (slot->archivePath[0] == 0) {
        slot->enabled = 0;
        std::printf("can't open(2): %s\n", wantedName.c_str());
        return 0;
    }
    ArchiveFile archive(fopen_case(slot->archivePath, "rb"));
    if (!archive) {
        slot->enabled = 0;
        std::printf("can't open(1): %s\n", wantedName.c_str());
        return 0;
    }

    ArchiveReader reader(archive.get());
    ArchiveFooter footer = reader.readFooter();
    if (footer == ArchiveFooter::NotAnArchive) {
        slot->enabled = 0;
        return 0;
    }
    ArchiveRecord record;
    Extraction* work = extraction();
    const Trimmed trimmed{work};
    if (footer == ArchiveFooter::Unreadable || work == nullptr ||
        !reader.findRecord(archiveEntryComponent(wantedName.c_str()), record) ||
        !reader.readBlock(record, work->block)) {
        return notFound(wantedName, output);
    }
    archive.reset();

    Packer& packer = work->packer;
    if (!unpackStoredBlock(work->block.bytes.get(), work->block.size, packer)) return notFound(wantedName, output);

    std::string temporary = temporaryPathFor(record);
    if (unpackFolder().empty() || !writeWhole(temporary, packer.output.get(), packer.outputLength)) {
        std::printf("can't write to file: %s\n", temporary.c_str());
        output[0] = 0;
        return 0;
    }
    std::memcpy(slot->temporaryPath, temporary.c_str(), temporary.size() + 1);
    std::memcpy(output, temporary.c_str(), temporary.size() + 1);
    return 1;
}

int resolveDataFileInPlace(RtString& text) {
    // 256 bytes reserved give a 512-byte buffer: room for the longest path.
    char* buffer = text.writableBuffer(256);
    const int found = resolveArchiveFile(primaryArchive, buffer, buffer);
    text.recountLength();
    return found;
}
