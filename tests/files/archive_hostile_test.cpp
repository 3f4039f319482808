// Archives and streams made to cost memory or time: every size they claim is
// checked against what the file and the method can hold before anything is
// allocated, a request the machine cannot meet fails the lookup instead of
// the program, and unpacking grows its output geometrically.
#include "files/archive.h"
#include "files/archive_reader.h"
#include "files/ini_store.h"
#include "files/packer.h"
#include "files/unpack_folder.h"

#include "tests/support/allocation_probe.h"
#include "tests/files/file_test_support.h"
#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class HostileArchive : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WOBBET_SD_DIR", (scratch.path() + "/sd/").c_str(), 1);
        slot = createArchiveSlot();
        std::strcpy(slot->archivePath, "game.sbx");
        // The resolver's work buffers are made once, by the first lookup
        // that reaches an entry; the probes below watch what comes after.
        writeFile("game.sbx", layArchive({{"first.txt", literalBlock("first")}}, false).bytes);
        ASSERT_EQ(lookUp(slot, "first.txt").result, 1);
    }
    void TearDown() override {
        allocation_probe::refuseAbove(0);
        releaseArchiveSlot(slot);
        removeUnpackFolder();
        unsetenv("WOBBET_SD_DIR");
    }

    // The lookup fails as for a missing entry, with the slot still usable.
    void expectRefused(const std::string& name) {
        const Lookup r = lookUp(slot, name);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(endsWith(r.log, "can't open(3): " + name + "\n")) << r.log;
        EXPECT_EQ(slot->enabled, 1);
    }

    ScratchFolder scratch;
    ArchiveSlot* slot = nullptr;
};

// Nothing that a hostile record claims is allocated: the largest request of
// a lookup stays far below the 60-odd megabytes these records name.
constexpr size_t MOST_PER_LOOKUP = 64 * 1024;

TEST_F(HostileArchive, ClaimedSizesAreCheckedBeforeAnythingIsAllocated) {
    const Bytes hello = literalBlock("hello");
    Bytes promisesTooMuch = hello;
    putLe32(promisesTooMuch, 0, 60 * 1024 * 1024);  // allowed by the cap, not by 9 stream bytes
    const int32_t huge = 0x0440'0000;               // about 71 MB
    struct Case {
        const char* what;
        bool fromEnd;
        Bytes block;
        int32_t storedSize;  // 0: the block's own
    } cases[] = {
        {"stored size far beyond the file", false, hello, huge},
        {"stored size far beyond the file, offsets from the end", true, hello, huge},
        {"stored size just beyond the file", false, hello, 64},
        {"unpacked length beyond what the stream can yield", false, promisesTooMuch, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Laid laid = layArchive({{"title.bmp", c.block}}, c.fromEnd);
        if (c.storedSize != 0) putLe32(laid.bytes, laid.sizeFieldAt[0], c.storedSize);
        writeFile("game.sbx", laid.bytes);
        allocation_probe::reset();
        expectRefused("title.bmp");
        EXPECT_LT(allocation_probe::largestRequest(), MOST_PER_LOOKUP);
    }
}

// A hundred-odd bytes of records that each claim some 71 MB: looking every
// one of them up many times costs little time and little memory.
TEST_F(HostileArchive, ManyLookupsOfASmallHostileArchiveAreCheap) {
    std::vector<Entry> entries;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"}) entries.push_back({name, literalBlock("x")});
    Laid laid = layArchive(entries, false);
    for (size_t i = 0; i < entries.size(); ++i) putLe32(laid.bytes, laid.sizeFieldAt[i], 0x0440'0000 + static_cast<int32_t>(i));
    ASSERT_LT(laid.bytes.size(), 128u);
    writeFile("game.sbx", laid.bytes);
    allocation_probe::reset();
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 100; ++round) {
        for (const Entry& e : entries) ASSERT_EQ(lookUp(slot, e.name).result, 0);
    }
    // Some milliseconds normally; allocating and zeroing what the records
    // claim took seconds.
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_LT(allocation_probe::largestRequest(), MOST_PER_LOOKUP);
    EXPECT_LT(allocation_probe::bytesRequested(), 500 * MOST_PER_LOOKUP);
}

// An entry larger than the memory that can be had: the lookup reports it
// like a damaged entry and the program goes on; with memory back, the same
// lookup succeeds.
TEST_F(HostileArchive, MemoryThatCannotBeHadFailsTheLookupNotTheProgram) {
    std::string content;
    std::mt19937 random(27);
    const char* const words[] = {"sprite ", "level ", "zoom ", "score ", "picture ", "frame ", "pad ", "probe "};
    while (content.size() < 3 * 1024 * 1024) content += words[random() % 8];
    std::unique_ptr<Packer> packer(new Packer);
    ASSERT_GT(packer->pack(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size())), 0);
    const Bytes block(packer->output.get(), packer->output.get() + packer->outputLength);
    // The stored block fits below the larger limit, its unpacked bytes do not.
    ASSERT_GT(block.size(), 256u * 1024);
    ASSERT_LT(block.size(), 2u * 1024 * 1024);
    writeFile("game.sbx", layArchive({{"big.bmp", block}}, false).bytes);

    for (size_t limit : {size_t{64 * 1024}, size_t{2 * 1024 * 1024}}) {
        SCOPED_TRACE(limit);
        allocation_probe::refuseAbove(limit);
        expectRefused("big.bmp");
        allocation_probe::refuseAbove(0);
    }
    const Lookup r = lookUp(slot, "big.bmp");
    ASSERT_EQ(r.result, 1);
    const Bytes unpacked = readFile(r.output);
    EXPECT_TRUE(unpacked == Bytes(content.begin(), content.end()));
}

// A stream of long matches: 1 MB in, about 8 MB out. Growing the output in
// fixed steps copied it over and over (some 30 GB here); growing it
// geometrically asks for less than a few times the output in all.
TEST(PackerLzssGrowth, UnpackingCostsLinearWork) {
    Bytes stream = {0x7F, 'q'};  // a literal, then seven matches
    for (int i = 0; i < 7; ++i) stream.insert(stream.end(), {0x0F, 0x01});
    while (stream.size() < 1024 * 1024) {
        stream.push_back(0xFF);
        for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0x0F, 0x01});
    }
    stream.insert(stream.end(), {0x80, 0x00});
    std::unique_ptr<Packer> packer(new Packer);
    packer->method = 0;
    allocation_probe::reset();
    const auto start = std::chrono::steady_clock::now();
    const int32_t produced = packer->unpack(stream.data(), static_cast<int32_t>(stream.size()));
    const double seconds = secondsSince(start);
    ASSERT_FALSE(packer->failed());
    ASSERT_GT(produced, 8 * 1000 * 1000);
    EXPECT_LT(allocation_probe::bytesRequested(), 4 * static_cast<size_t>(produced));
    EXPECT_LT(seconds, 2.0);  // a few milliseconds normally
    const uint8_t* out = packer->output.get();
    EXPECT_TRUE(std::all_of(out, out + produced, [](uint8_t b) { return b == 'q'; }));
}

// The unpacker as the stream format reads: a 2048-byte ring, zero before the
// first byte, one byte at a time.
struct RingReference {
    Bytes output;
    uint8_t ring[PACKER_RING_SIZE] = {};
    uint16_t position = 0;
    bool ended = false;

    void append(uint8_t b) {
        output.push_back(b);
        ring[position] = b;
        position = static_cast<uint16_t>((position + 1) % PACKER_RING_SIZE);
    }
    void run(const Bytes& s) {
        size_t at = 0;
        while (at < s.size()) {
            const uint8_t flags = s[at++];
            for (int bit = 0; bit < 8; ++bit) {
                if ((flags & (0x80 >> bit)) == 0) {
                    if (at >= s.size()) return;
                    append(s[at++]);
                    continue;
                }
                if (at >= s.size()) return;
                const uint8_t b1 = s[at++];
                if (b1 == 0) {
                    ended = true;
                    return;
                }
                if (at >= s.size()) return;
                const uint8_t b2 = s[at++];
                const int length = (b1 & 0x0F) + 2, distance = ((b1 & 0xF0) << 3) + b2;
                for (int i = 0; i < length; ++i)
                    append(ring[static_cast<uint32_t>(position - distance) % PACKER_RING_SIZE]);
            }
        }
    }
};

// Random streams, damaged ones among them: distances past the ring, matches
// reaching before the first byte, missing end items. The packer gives the
// reference's bytes and leaves the ring as the reference does.
TEST(PackerLzssGrowth, UnpacksAnyStreamAsTheRingDoes) {
    std::mt19937 random(2812);
    std::unique_ptr<Packer> packer(new Packer);
    packer->method = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes stream;
        const size_t groups = 1 + random() % (round < 300 ? 40 : 900);
        const uint32_t literalShare = random() % 100;
        for (size_t g = 0; g < groups; ++g) {
            uint8_t flags = 0;
            for (int bit = 0; bit < 8; ++bit) flags = static_cast<uint8_t>(flags << 1 | (random() % 100 >= literalShare));
            stream.push_back(flags);
            for (int bit = 0; bit < 8; ++bit) {
                if ((flags & (0x80 >> bit)) == 0) {
                    stream.push_back(static_cast<uint8_t>(random()));
                } else {
                    stream.push_back(static_cast<uint8_t>(1 + random() % 255));
                    stream.push_back(static_cast<uint8_t>(random()));
                }
            }
        }
        if (round % 4 != 0) stream.insert(stream.end(), {0x80, 0x00});
        RingReference reference;
        reference.run(stream);
        const int32_t produced = packer->unpack(stream.data(), static_cast<int32_t>(stream.size()));
        SCOPED_TRACE(round);
        ASSERT_EQ(packer->failed(), !reference.ended);
        ASSERT_EQ(produced, reference.ended ? static_cast<int32_t>(reference.output.size()) : 0);
        ASSERT_EQ(packer->outputLength, static_cast<int32_t>(reference.output.size()));
        ASSERT_TRUE(std::equal(reference.output.begin(), reference.output.end(), packer->output.get()));
        ASSERT_EQ(packer->ringPosition, reference.position);
        ASSERT_EQ(0, std::memcmp(packer->ring, reference.ring, sizeof reference.ring));
    }
}

// A long section (a scene file's [objects] padded with filler), or many
// short ones, is read with work linear in the file: what was read so far
// must not be copied again every few dozen lines. Twice the lines may cost
// twice the memory requests, not four times.
struct GrowthCase {
    const char* what;
    const char* line;  // the %d-th line
    int32_t sections;  // 1: each line opens a section
    int32_t lines;     // the shorter file's; the longer has twice as many
};

// Heap bytes the store holds: its arrays, whole capacities, and every text
// in them.
size_t heldBytes(const IniStore& store) {
    size_t bytes = static_cast<size_t>(store.sections.capacity) * sizeof(IniSection);
    for (int32_t s = 0; s < store.sections.capacity; ++s) {
        const IniSection& section = store.sections.data[s];
        bytes += section.name.get().capacity + static_cast<size_t>(section.entries.capacity) * sizeof(IniEntry);
        for (int32_t e = 0; e < section.entries.capacity; ++e)
            bytes += section.entries.data[e].key.get().capacity + section.entries.data[e].value.get().capacity;
    }
    return bytes;
}

struct LoadCost {
    size_t fileLines;
    size_t requested;  // while loading
    size_t held;       // by the loaded store
};

LoadCost loadLong(const GrowthCase& c, int32_t lines) {
    std::string text = "[objects]\n";
    char line[64];
    for (int32_t i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, c.line, int(i));
        text += line;
    }
    writeFile("long.ini", text);
    IniStore store;
    allocation_probe::reset();
    store.loadFile("long.ini");
    const size_t requested = allocation_probe::bytesRequested();
    int32_t entries = 0;
    for (int32_t s = 0; s < store.sections.count; ++s) entries += store.sections.data[s].entries.count;
    EXPECT_EQ(entries, lines);
    EXPECT_EQ(store.sections.count, c.sections != 0 ? lines : 1);
    return {static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), requested, heldBytes(store)};
}

TEST(IniLoadingGrowth, LongFilesCostLinearWork) {
    ScratchFolder scratch;
    const GrowthCase cases[] = {
        {"one long section", "k%d=v\n", 0, 4000},
        {"many sections", "[s%d]\nk=v\n", 1, 500},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t once = loadLong(c, c.lines).requested, twice = loadLong(c, 2 * c.lines).requested;
        EXPECT_LT(twice, 3 * once) << once << " bytes requested for " << c.lines << " lines, " << twice << " for "
                                   << 2 * c.lines;
    }
}

// Every text that holds anything owns at least 512 bytes, so a line of the
// file costs its one or two texts and slots for them. Growing the arrays
// must not copy the texts again, nor give a moved section's entries the
// first capacity of 512.
TEST(IniLoadingGrowth, TheStoreHoldsAFewTextsALineAndIsRequestedAboutOnce) {
    ScratchFolder scratch;
    constexpr size_t MOST_HELD_PER_LINE = 2048;
    const GrowthCase cases[] = {
        {"one long section", "k%d=v\n", 0, 10000},
        {"many sections", "[s%d]\nk=v\n", 1, 10000},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadCost cost = loadLong(c, c.lines);
        EXPECT_LE(cost.held, MOST_HELD_PER_LINE * cost.fileLines);
        EXPECT_LE(cost.requested, 3 * cost.held);
    }
}

}  // namespace
