/*
 * Keeps one global generator state. Seeding resets the accumulators, fills eight working words,
 * folds the seed into them over 32 rounds, scrambles them, then runs two fill passes that rewrite
 * mm, the first from randrsl and the second from mm itself, followed by one generation pass. Each
 * isaacNext call then makes 256 new words from mm, aa, bb and cc.
 */
#include "values/isaac.h"

IsaacState isaacState{};

namespace {

constexpr uint32_t GOLDEN_RATIO = 0x9e3779b9u;

struct Words {
    uint32_t w[8];
};

void mix(Words& s) {
    uint32_t& a = s.w[0];
    uint32_t& b = s.w[1];
    uint32_t& c = s.w[2];
    uint32_t& d = s.w[3];
    uint32_t& e = s.w[4];
    uint32_t& f = s.w[5];
    uint32_t& g = s.w[6];
    uint32_t& h = s.w[7];
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

void storeBlock(const Words& s, uint32_t* to) {
    for (int i = 0; i < 8; ++i) to[i] = s.w[i];
}

// Each block of 8 words from the source is added to the working words, mixed, and stored over the
// same 8 words of mm. Each block is read before it is overwritten, so the pass that reads mm still
// works.
void fillPass(Words& s, const uint32_t* from) {
    for (int k = 0; k < 256; k += 8) {
        for (int i = 0; i < 8; ++i) s.w[i] += from[k + i];
        mix(s);
        storeBlock(s, isaacState.mm + k);
    }
}

void initialise(const uint32_t* seed) {
    IsaacState& st = isaacState;
    // randrsl is not reset here, so whatever it holds now feeds the first fill pass.
    st.aa = st.bb = st.cc = 0;
    Words s;
    for (uint32_t& word : s.w) word = GOLDEN_RATIO;
    if (seed != nullptr) {
        for (int k = 0; k < 256; k += 8) {
            s.w[0] += *seed;
            mix(s);
            storeBlock(s, st.mm + k);
        }
    }
    for (int i = 0; i < 4; ++i) mix(s);
    fillPass(s, st.randrsl);
    fillPass(s, st.mm);
    isaacNext();
    st.randcnt = 256;
}

// The shift is chosen by step & 3, so the four shifts repeat in turn across the 256 steps.
uint32_t mixAccumulator(uint32_t a, int step) {
    switch (step & 3) {
        case 0: return a ^ (a << 13);
        case 1: return a ^ (a >> 6);
        case 2: return a ^ (a << 2);
        default: return a ^ (a >> 16);
    }
}

}  // namespace

void isaacSeed(uint32_t seed) { initialise(&seed); }

void isaacInitWithoutSeed() { initialise(nullptr); }

uint32_t isaacNext() {
    IsaacState& st = isaacState;
    st.cc = st.cc + 1;
    uint32_t b = st.bb + st.cc;
    uint32_t a = st.aa;
    for (int i = 0; i < 256; ++i) {
        uint32_t x = st.mm[i];
        a = mixAccumulator(a, i) + st.mm[(i + 128) & 255];
        // The old word x picks y's term by its bits 2 to 9, and y picks b's term by its bits 10 to
        // 17; both indices stay within 0..255.
        uint32_t y = st.mm[(x >> 2) & 255] + a + b;
        st.mm[i] = y;
        b = st.mm[(y >> 10) & 255] + x;
        st.randrsl[i] = b;
    }
    st.aa = a;
    st.bb = b;
    return st.randrsl[0];
}
