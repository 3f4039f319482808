/*
 * Builds an archive in two steps: add packs each file with LZO and appends the stored bytes to
 * blocks, recording name, start and size. Build then writes blocks, followed by one record per
 * entry (name length byte, name, 32-bit offset, 32-bit size), a closing 0, the magic and the
 * directory offset. All add calls must come before build.
 */
#include "tools/sbx_writer.h"

#include "files/archive_reader.h"
#include "files/le32.h"
#include "files/packer.h"

#include <cstring>
#include <memory>

namespace {

constexpr int64_t OFFSET_LIMIT = INT32_MAX;

void appendLe32(std::vector<uint8_t>& out, int32_t value) {
    uint8_t word[4];
    writeLe32(word, value);
    out.insert(out.end(), word, word + 4);
}

}  // namespace

bool SbxWriter::add(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    if (name.empty() || name.size() > static_cast<size_t>(ARCHIVE_NAME_MAX)) {
        error = "entry name must be 1 to 255 bytes long: " + name;
        return false;
    }
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        error = "entry name must not hold a folder part: " + name;
        return false;
    }
    if (bytes.size() > static_cast<size_t>(PACKER_MAX_BLOCK_LENGTH)) {
        error = "file too large for one entry: " + name;
        return false;
    }
    std::unique_ptr<Packer> packer(new Packer);
    packer->method = PACKER_METHOD_LZO;
    int32_t stored = packer->pack(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (packer->failed() || stored < 4) {
        error = "packing failed: " + name;
        return false;
    }
    // The offset within blocks is also the entry's offset in the archive, because build writes
    // blocks first.
    entries.push_back(Entry{name, static_cast<int64_t>(blocks.size()), stored});
    blocks.insert(blocks.end(), packer->output.get(), packer->output.get() + stored);
    return true;
}

bool SbxWriter::build(bool offsetsFromEnd, std::vector<uint8_t>& archive, std::string& error) const {
    // This is 1 for the closing 0, plus a length byte, the name and two 4-byte fields for each
    // record: entries named a.bmp and b.wav give 1 + 2 × 14 = 29.
    int64_t directorySize = 1;
    for (const Entry& e : entries) directorySize += 1 + static_cast<int64_t>(e.name.size()) + 8;
    const int64_t total = static_cast<int64_t>(blocks.size()) + directorySize + ARCHIVE_FOOTER_SIZE;
    if (total > OFFSET_LIMIT) {
        error = "archive would exceed 2 GB";
        return false;
    }
    // Counted from the end, a block at 0 in a 1000-byte archive is written as −1000.
    auto offset = [&](int64_t position) {
        return static_cast<int32_t>(offsetsFromEnd ? position - total : position);
    };
    archive = blocks;
    const int64_t directory = static_cast<int64_t>(archive.size());
    for (const Entry& e : entries) {
        archive.push_back(static_cast<uint8_t>(e.name.size()));
        archive.insert(archive.end(), e.name.begin(), e.name.end());
        appendLe32(archive, offset(e.position));
        appendLe32(archive, e.storedSize);
    }
    // A 0 length byte ends the directory, since add never takes an empty name.
    archive.push_back(0);
    archive.insert(archive.end(), ARCHIVE_MAGIC, ARCHIVE_MAGIC + sizeof ARCHIVE_MAGIC);
    appendLe32(archive, offset(directory));
    return true;
}
