/*
 * Checks Packer's two methods against fixed byte streams, random round trips and damaged input.
 * PACKER_METHOD_LZO, the default, writes a block made of a 4-byte little-endian length and then an
 * LZO1X stream with its end marker. Method 0, LZSS, writes groups of one flag byte and up to eight
 * items, and finds matches through hash buckets of recent positions. The run helper gives each
 * call an exact-size heap copy of the input, then returns what pack or unpack returned, whether
 * the packer reports failure, and the bytes it produced, even after a failure.
 */
#include "files/packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes of the string, without a terminator.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs one operation on an exact-size copy of the input, so a read past its
// end shows under the address sanitizer.
struct Outcome {
    // What pack or unpack returned: the block or stream length, the unpacked byte count, or 0 on
    // failure.
    int32_t result;
    bool failed;
    Bytes output;
};

Outcome run(Packer& packer, bool packing, const Bytes& input) {
    // An empty input comes as a null pointer, as callers without data pass it.
    std::unique_ptr<uint8_t[]> exact(input.empty() ? nullptr : new uint8_t[input.size()]);
    // With an empty input both ends of the range are equal, so nothing is copied through the null
    // pointer.
    std::copy(input.begin(), input.end(), exact.get());
    const uint8_t* source = exact.get();
    int32_t n = static_cast<int32_t>(input.size());
    int32_t result = packing ? packer.pack(source, n) : packer.unpack(source, n);
    Bytes out;
    // Output is copied only when outputLength is positive, so a null output is never read. A
    // failed unpack keeps what came out before it stopped.
    if (packer.outputLength > 0) out.assign(packer.output.get(), packer.output.get() + packer.outputLength);
    return Outcome{result, packer.failed(), out};
}

// Each test gets a fresh packer with its method set before any call.
std::unique_ptr<Packer> packerWith(int32_t method) {
    std::unique_ptr<Packer> p(new Packer);
    p->method = method;
    return p;
}

constexpr int32_t LZSS = 0;

// "hello" as LZO1X-1 writes it: a literal run of 5 (17 + 5), then the end
// marker.
const Bytes HELLO_BLOCK = {5, 0, 0, 0, 0x16, 'h', 'e', 'l', 'l', 'o', 0x11, 0, 0};

TEST(Packer, MethodStartsAtOne) {
    Packer p;
    EXPECT_EQ(p.method, PACKER_METHOD_LZO);
    EXPECT_EQ(p.outputLength, 0);
    EXPECT_EQ(p.output, nullptr);
}

TEST(PackerMethod1, SmallBlocksByteForByte) {
    struct Case {
        Bytes source;
        Bytes block;
    } cases[] = {
        {text("hello"), HELLO_BLOCK},
        {Bytes{}, {0, 0, 0, 0, 0x11, 0, 0}},
        {text("abcabcabcabcabcabcabcabc"),
         cat(cat({24, 0, 0, 0, 17 + 24}, text("abcabcabcabcabcabcabcabc")), {0x11, 0, 0})},
    };
    // The empty source gives length 0 and the bare end marker. The 24 bytes of repeated abc still
    // come out as one literal run, with 17 + 24 = 41 in its first byte, so the block is 4 + 1 + 24
    // + 3 = 32 bytes.
    for (const Case& c : cases) {
        auto p = packerWith(PACKER_METHOD_LZO);
        Outcome packed = run(*p, true, c.source);
        EXPECT_EQ(packed.result, static_cast<int32_t>(c.block.size()));
        EXPECT_EQ(packed.output, c.block);
        // The same packer then unpacks the block it just wrote.
        Outcome unpacked = run(*p, false, c.block);
        EXPECT_EQ(unpacked.result, static_cast<int32_t>(c.source.size()));
        EXPECT_FALSE(unpacked.failed);
        EXPECT_EQ(unpacked.output, c.source);
    }
}

TEST(PackerMethod1, RoundTrips) {
    std::mt19937 random(7);
    for (int size : {1, 2, 100, 1024, 4097, 70000, 300000}) {
        Bytes source(static_cast<size_t>(size));
        // Half noise, half repeats, so both literal runs and matches occur.
        for (int i = 0; i < size; ++i) {
            // Bytes 0 to 255 of every 512 are noise, and the next 256 cycle through i % 7.
            source[static_cast<size_t>(i)] = i % 512 < 256 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i % 7);
        }
        auto p = packerWith(PACKER_METHOD_LZO);
        Outcome packed = run(*p, true, source);
        ASSERT_GT(packed.result, 4) << size;
        EXPECT_EQ(packed.output[0] | packed.output[1] << 8 | packed.output[2] << 16, size);
        Outcome unpacked = run(*p, false, packed.output);
        EXPECT_EQ(unpacked.result, size);
        EXPECT_EQ(unpacked.output, source) << size;
    }
}

// Every damaged block gives 0 and sets failed. All ones in the length word read as the int32 -1,
// and {1, 0, 0, 4} reads as 0x04000001. A length of 3 against a five-byte stream fails with at
// most 3 bytes out. Only a short length word in front of an intact stream passes, returning its 5
// bytes.
TEST(PackerMethod1, DamagedBlocksGiveZero) {
    struct Case {
        const char* what;
        Bytes block;
        int32_t result;
        int32_t produced;  // exact when the block is whole, else the most allowed
        bool failed;
    } cases[] = {
        {"empty", {}, 0, 0, true},
        {"shorter than the length word", {5, 0, 0}, 0, 0, true},
        {"negative length", cat({0xFF, 0xFF, 0xFF, 0xFF}, Bytes(HELLO_BLOCK.begin() + 4, HELLO_BLOCK.end())), 0, 0, true},
        {"length above the cap", cat({0x01, 0x00, 0x00, 0x04}, Bytes(HELLO_BLOCK.begin() + 4, HELLO_BLOCK.end())), 0, 0,
         true},
        {"no end marker", Bytes(HELLO_BLOCK.begin(), HELLO_BLOCK.end() - 3), 0, 5, true},
        {"end marker cut short", Bytes(HELLO_BLOCK.begin(), HELLO_BLOCK.end() - 1), 0, 5, true},
        {"literal run cut short", {5, 0, 0, 0, 0x16, 'h', 'e'}, 0, 0, true},
        {"stream longer than the length", cat({3, 0, 0, 0}, Bytes(HELLO_BLOCK.begin() + 4, HELLO_BLOCK.end())), 0, 3,
         true},
        // Fewer bytes than the length word promises is no decompressor
        // error: the count comes back and the caller compares.
        {"stream shorter than the length", cat({10, 0, 0, 0}, Bytes(HELLO_BLOCK.begin() + 4, HELLO_BLOCK.end())), 5, 5,
         false},
        {"trailing bytes after the end marker", cat(HELLO_BLOCK, {0}), 0, 5, true},
    };
    for (const Case& c : cases) {
        auto p = packerWith(PACKER_METHOD_LZO);
        Outcome r = run(*p, false, c.block);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.failed, c.failed) << c.what;
        // How far a broken stream gets before it stops is only bounded, so a failure checks a
        // range and a success checks the exact count.
        if (c.failed) {
            EXPECT_LE(p->outputLength, c.produced) << c.what;
            EXPECT_GE(p->outputLength, 0) << c.what;
        } else {
            EXPECT_EQ(p->outputLength, c.produced) << c.what;
        }
    }
}

TEST(PackerMethod1, CutShortBlocksKeepWhatCameOut) {
    Bytes source;
    // Values cycle with period 13 and rise by one every 100 bytes, so the packer finds matches.
    for (int i = 0; i < 3000; ++i) source.push_back(static_cast<uint8_t>((i * 7) % 13 + (i / 100)));
    auto p = packerWith(PACKER_METHOD_LZO);
    Bytes block = run(*p, true, source).output;
    ASSERT_GT(block.size(), 20u);
    size_t mostKept = 0;
    // Every cut from the length word up to one byte short fails, yet what came out is always a
    // prefix of the source.
    for (size_t cut = 4; cut < block.size(); ++cut) {
        Outcome r = run(*p, false, Bytes(block.begin(), block.begin() + static_cast<long>(cut)));
        EXPECT_EQ(r.result, 0) << cut;
        EXPECT_TRUE(r.failed) << cut;
        ASSERT_LE(r.output.size(), source.size()) << cut;
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), source.begin())) << cut;
        mostKept = std::max(mostKept, r.output.size());
    }
    // Near the end almost everything has come out before the stream stops.
    EXPECT_GT(mostKept, source.size() / 2);
}

// Each flag byte governs up to eight items, from its top bit down. A 0 bit is a literal byte; a 1
// bit is a match b1 b2, or the end when followed by a single zero byte. A match copies (b1 & 0x0F)
// + 2 bytes from b2 | (b1 >> 4) << 7 back, so 0x02 0x01 repeats the a four times. Bytes after the
// end item are ignored, unlike the LZO trailing byte.
TEST(PackerLzss, UnpacksHandMadeStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes output;
    } cases[] = {
        {"end item alone", {0x80, 0x00}, {}},
        {"literal then overlapping match", {0x60, 'a', 0x02, 0x01, 0x00}, text("aaaaa")},
        {"match before the first byte reads a zeroed ring", {0xC0, 0x03, 0x05, 0x00}, Bytes(5, 0)},
        {"full group, end in a group of its own", cat(cat({0x00}, text("abcdefgh")), {0x80, 0x00}), text("abcdefgh")},
        {"end item ignores the rest", {0x80, 0x00, 'x', 'y'}, {}},
    };
    for (const Case& c : cases) {
        auto p = packerWith(LZSS);
        Outcome r = run(*p, false, c.stream);
        EXPECT_EQ(r.result, static_cast<int32_t>(c.output.size())) << c.what;
        EXPECT_FALSE(r.failed) << c.what;
        EXPECT_EQ(r.output, c.output) << c.what;
    }
}

// The second stream's match comes before any output and must read zeros, not the a bytes the first
// unpack left in the ring.
TEST(PackerLzss, EveryUnpackStartsFromAZeroedRing) {
    auto p = packerWith(LZSS);
    ASSERT_EQ(run(*p, false, {0x60, 'a', 0x02, 0x01, 0x00}).result, 5);
    EXPECT_EQ(run(*p, false, {0xC0, 0x03, 0x05, 0x00}).output, Bytes(5, 0));
}

// Literal runs of 8 are written as a flag byte 0 and the 8 bytes.
Bytes literalGroups(const Bytes& bytes) {
    // Only whole groups are used below, 200 and 56 bytes, so every group is eight literals under a
    // zero flag.
    Bytes out;
    for (size_t i = 0; i < bytes.size(); i += 8) {
        out.push_back(0);
        out.insert(out.end(), bytes.begin() + static_cast<long>(i),
                   bytes.begin() + static_cast<long>(std::min(bytes.size(), i + 8)));
    }
    return out;
}

// The bytes 0 to 199 and then 0, 1, 2 again, so the only 3-byte match lies 200 back.
Bytes farRepeat() {
    Bytes b;
    for (int i = 0; i < 200; ++i) b.push_back(static_cast<uint8_t>(i));
    b.push_back(0);
    b.push_back(1);
    b.push_back(2);
    return b;
}

// "xyABCDEFGH", sixteen "xy" + another byte, then "xyABCDEFGH" again: the
// bucket of x, y then holds only the sixteen short matches, and the long one
// at 0 is found by the search through the rest of the window.
Bytes pushedOutOfTheBucket() {
    // 68 bytes: the ten, sixteen triples ending at index 57, then the ten again at 58, which is 58
    // back from the first.
    Bytes b = text("xyABCDEFGH");
    for (char c : std::string("0123456789abcdef")) {
        b.push_back('x');
        b.push_back('y');
        b.push_back(static_cast<uint8_t>(c));
    }
    Bytes tail = text("xyABCDEFGH");
    return cat(b, tail);
}

// For abcXabcYabc the flag 0x0B = 0000 1011 reads as four literals, a match, a literal, a match
// and the end. Both matches, 0x01 0x04, copy 3 bytes from 4 back.
TEST(PackerLzss, PacksByteForByte) {
    const Bytes far = farRepeat();
    const Bytes first200(far.begin(), far.begin() + 200);
    const Bytes pushed = pushedOutOfTheBucket();
    const Bytes first56(pushed.begin(), pushed.begin() + 56);
    struct Case {
        const char* what;
        Bytes source;
        Bytes stream;
    } cases[] = {
        {"nothing", {}, {0x80, 0x00}},
        {"one byte", {'q'}, {0x40, 'q', 0x00}},
        {"two bytes", text("ab"), {0x20, 'a', 'b', 0x00}},
        {"run of five", text("aaaaa"), {0x60, 'a', 0x02, 0x01, 0x00}},
        {"eight literals fill a group", text("abcdefgh"), cat(cat({0x00}, text("abcdefgh")), {0x80, 0x00})},
        // The longest match is 17; the last two bytes would only make a
        // match of 2, which is cheaper as literals.
        {"longest match", Bytes(20, 'a'), {0x48, 'a', 0x0F, 0x01, 'a', 'a', 0x00}},
        // Positions 64 and 128 share the bucket of 0, 1 and are tried first;
        // the match at 0 lies 200 back: b1 = 1 | (200 >> 7) << 4, b2 = 200 & 0x7F.
        {"far match behind colliding hashes", farRepeat(), cat(literalGroups(first200), {0xC0, 0x11, 0x48, 0x00})},
        // Both earlier "abc" match 3 bytes; the first found, the nearest, wins.
        {"equal lengths keep the first found", text("abcXabcYabc"),
         {0x0B, 'a', 'b', 'c', 'X', 0x01, 0x04, 'Y', 0x01, 0x04, 0x00}},
        {"match found past a full bucket", pushed,
         cat(literalGroups(first56), {0x30, pushed[56], pushed[57], 0x08, 58, 0x00})},
    };
    for (const Case& c : cases) {
        auto p = packerWith(LZSS);
        Outcome packed = run(*p, true, c.source);
        EXPECT_EQ(packed.output, c.stream) << c.what;
        EXPECT_EQ(packed.result, static_cast<int32_t>(c.stream.size())) << c.what;
        Outcome unpacked = run(*p, false, c.stream);
        EXPECT_EQ(unpacked.output, c.source) << c.what;
    }
}

// Inputs of three kinds: noise, a small alphabet (long searches through full
// buckets) and runs (long overlapping matches).
Bytes randomInput(std::mt19937& random, size_t size, int kind) {
    Bytes b(size);
    uint8_t runByte = 0;
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0:
            b[i] = static_cast<uint8_t>(random());
            break;
        case 1:
            b[i] = static_cast<uint8_t>("acgt"[random() % 4]);
            break;
        default:
            if (random() % 23 == 0) runByte = static_cast<uint8_t>(random());
            b[i] = runByte;
            break;
        }
    }
    return b;
}

TEST(PackerLzss, RoundTripsRandomInputs) {
    std::mt19937 random(20000);
    // The fixed sizes lie around 1024 and 2048 and below 18. Twelve more up to 20000 come from the
    // seeded generator, so any failure repeats.
    std::vector<size_t> sizes = {0, 1, 2, 3, 17, 18, 1023, 1024, 1025, 2047, 2048, 2049, 20000};
    for (int i = 0; i < 12; ++i) sizes.push_back(random() % 20001);
    for (size_t size : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            Bytes source = randomInput(random, size, kind);
            auto p = packerWith(LZSS);
            Outcome packed = run(*p, true, source);
            ASSERT_FALSE(packed.failed);
            ASSERT_EQ(packed.result, static_cast<int32_t>(packed.output.size()));
            Outcome unpacked = run(*p, false, packed.output);
            ASSERT_FALSE(unpacked.failed) << size << " kind " << kind;
            ASSERT_EQ(unpacked.output, source) << size << " kind " << kind;
        }
    }
}

// The 40 trailing z make the stream end on long matches. Every shorter cut, including the empty
// one passed as a null pointer, must fail and leave a prefix of the source.
TEST(PackerLzss, StreamsWithoutTheirEndGiveZero) {
    std::mt19937 random(3);
    Bytes source = randomInput(random, 600, 2);
    source.insert(source.end(), 40, 'z');
    auto p = packerWith(LZSS);
    Bytes stream = run(*p, true, source).output;
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        Outcome r = run(*p, false, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        EXPECT_EQ(r.result, 0) << cut;
        EXPECT_TRUE(r.failed) << cut;
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), source.begin())) << cut;
    }
}

TEST(PackerLzss, HashBucketsKeepTheSixteenNewest) {
    auto p = packerWith(LZSS);
    std::fill(&p->hashChains[0][0], &p->hashChains[0][0] + PACKER_HASH_BUCKETS * PACKER_HASH_DEPTH, -1);
    // 0x41 and 0x81 fold to the same 6-bit halves as 0x01.
    const uint8_t firsts[] = {0x01, 0x41, 0x81};
    // Seventeen positions go into one bucket of depth 16. The newest lands first and the oldest,
    // position 0, falls out, so the bucket reads 16 down to 1.
    for (int32_t position = 0; position < 17; ++position) {
        Packer::insertHashPosition(p->hashChains, firsts[position % 3], 0x42, position);
    }
    // The bucket index joins the 6-bit halves: (0x01 << 6) | (0x42 & 0x3F) = 0x42.
    const int32_t* bucket = p->hashChains[(0x01 << 6) | 0x02];
    for (int i = 0; i < PACKER_HASH_DEPTH; ++i) EXPECT_EQ(bucket[i], 16 - i);
    EXPECT_EQ(p->hashChains[0][0], -1);
}

TEST(Packer, ClearFreesTheOutput) {
    auto p = packerWith(LZSS);
    run(*p, false, {0x60, 'a', 0x02, 0x01, 0x00});
    p->clear();
    EXPECT_EQ(p->output, nullptr);
    EXPECT_EQ(p->outputLength, 0);
    EXPECT_EQ(p->ringPosition, 0);
}

}  // namespace
