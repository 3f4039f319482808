// Lays out a packed data archive in memory: the stored blocks in the order
// they were added, the directory, its closing byte 0 and the footer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SbxWriter {
public:
    // Packs the bytes with method 1 and adds them as an entry; false (with
    // the reason in error) when the name or the data cannot be stored.
    bool add(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);

    // The whole archive. With offsetsFromEnd the directory offset and every
    // data offset are counted back from the end of the file. False when the
    // archive would not fit 32-bit offsets.
    bool build(bool offsetsFromEnd, std::vector<uint8_t>& archive, std::string& error) const;

private:
    struct Entry {
        std::string name;
        int64_t position;
        int32_t storedSize;
    };
    std::vector<Entry> entries;
    std::vector<uint8_t> blocks;
};
