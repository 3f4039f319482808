// Loading from the data archive beside the same work done by its peers, in
// alternating rounds with the outputs compared:
//   - the game's 17 sprites from the archive (lookup, unpacking, the BMP
//     reader and the RGB565 surface) beside SDL_image's IMG_Load of the same
//     pictures as loose files, converted to the same RGB565 format;
//   - resolveArchiveFile of each level picture beside fopen + fread +
//     lzo1x_decompress_safe + fwrite of the same stored block;
//   - the own LZSS form unpacked beside zlib's uncompress of the same bytes,
//     16 KB to 4 MB of the game's pictures;
//   - the BMP reader on a 320 x 240 24-bit picture beside IMG_Load;
//   - a text-form 3D object file of 64k separate triangles loaded whole
//     (read, turned into a float stream and packed) beside the C library's
//     fscanf reading the same numbers into a vector.
//
// loading_bench MEDIA_FOLDER ARCHIVE [ROUNDS [PART]]   (both absolute paths;
// PART is one of sprites, resolve, lzss, bmp, mesh, to run that one alone)
#include "files/archive.h"
#include "files/archive_reader.h"
#include "files/packer.h"
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "values/rt_string.h"

#include "bench/interleaved_rounds.h"
#include "engine3d/mesh_object.h"
#include "tests/engine3d/separate_triangles.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <lzo1x.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const SPRITES[] = {"pd.bmp",   "Pf.bmp",   "1/11.bmp", "1/12.bmp", "1/13.bmp", "1/14.bmp",
                               "1/15.bmp", "2/21.bmp", "2/22.bmp", "2/23.bmp", "2/24.bmp", "2/25.bmp",
                               "3/31.bmp", "3/32.bmp", "3/33.bmp", "3/34.bmp", "3/35.bmp"};
constexpr int32_t GAME_KEY = 0xFF00FF;  // the game's transparent colour

FILE* report = stdout;

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// What the sprite-loading command does once the context has freed the slot.
bool loadOurs(const char* name, Surface& surface) {
    RtString path;
    path.constructFromCString(name);
    const bool found = resolveDataFileInPlace(path) == 1 && surface.loadFile(path.cStr(), GAME_KEY) == 1;
    path.destroy();
    return found;
}

SDL_Surface* loadPeer(const std::string& path, const SDL_PixelFormat* format) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(loaded, const_cast<SDL_PixelFormat*>(format), SDL_SWSURFACE);
    SDL_FreeSurface(loaded);
    if (converted) SDL_SetColorKey(converted, SDL_SRCCOLORKEY, 0xF81F);
    return converted;
}

bool samePixels(const Surface& ours, const SDL_Surface* peer) {
    if (!peer || ours.width != peer->w || ours.height != peer->h) return false;
    for (int32_t y = 0; y < ours.height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(peer->pixels) + y * peer->pitch);
        if (std::memcmp(row, ours.pixels + static_cast<size_t>(y) * ours.width, static_cast<size_t>(ours.width) * 2) != 0)
            return false;
    }
    return true;
}

void sprites(const std::string& media, int rounds) {
    SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    std::vector<Surface> ours(17);
    std::vector<SDL_Surface*> peer(17, nullptr);
    bool same = true;
    const auto c = interleavedRounds(rounds, 1,
        [&] {
            for (size_t i = 0; i < 17; ++i) same = loadOurs(SPRITES[i], ours[i]) && same;
        },
        [&] {
            for (size_t i = 0; i < 17; ++i) {
                if (peer[i]) SDL_FreeSurface(peer[i]);
                peer[i] = loadPeer(media + "/" + SPRITES[i], format->format);
            }
        }, RoundClock::ThreadCpu);
    for (size_t i = 0; i < 17; ++i) same = samePixels(ours[i], peer[i]) && same;
    printComparison("17 sprites, in ms (archive / loose files)", c.scaled(1e-3), 0,
                    same ? "same pixels" : "PIXELS DIFFER", report);
    for (SDL_Surface* s : peer) SDL_FreeSurface(s);
    SDL_FreeSurface(format);
}

// The stored blocks of the level pictures, as the peer reads them.
struct Stored {
    std::string name;
    int64_t position = 0;
    int32_t size = 0;
    int32_t length = 0;
};

std::vector<Stored> storedLevelPictures(const std::string& archivePath) {
    std::vector<Stored> out;
    FILE* f = std::fopen(archivePath.c_str(), "rb");
    if (!f) return out;
    ArchiveReader reader(f);
    if (reader.readFooter() == ArchiveFooter::Found) {
        ArchiveRecord r;
        while (reader.nextRecord(r)) {
            if (std::strlen(r.name) != 6 || r.name[0] < '1' || r.name[0] > '3') continue;  // "11.bmp" .. "35.bmp"
            int32_t length = 0;
            reader.readStoredLength(r, length);
            out.push_back(Stored{r.name, reader.offsetsFromEnd() ? reader.size() + r.dataOffset : r.dataOffset,
                                 r.storedSize, length});
        }
    }
    std::fclose(f);
    return out;
}

void resolving(const std::string& archivePath, int rounds) {
    const std::vector<Stored> entries = storedLevelPictures(archivePath);
    if (entries.empty()) return;
    const std::string peerOut = "/tmp/loading_bench_peer_" + std::to_string(getpid());
    std::vector<uint8_t> block, unpacked;
    char buffer[ARCHIVE_OUTPUT_SIZE];
    double bytes = 0;
    for (const Stored& e : entries) bytes += e.length;
    bool same = true;
    const auto c = interleavedRounds(rounds, 1,
        [&] {
            for (const Stored& e : entries) {
                std::snprintf(buffer, sizeof buffer, "%s", e.name.c_str());
                same = resolveArchiveFile(primaryArchive, buffer, buffer) == 1 && same;
            }
        },
        [&] {
            for (const Stored& e : entries) {
                FILE* in = std::fopen(archivePath.c_str(), "rb");
                block.resize(static_cast<size_t>(e.size));
                fseeko(in, e.position, SEEK_SET);
                same = std::fread(block.data(), 1, block.size(), in) == block.size() && same;
                std::fclose(in);
                unpacked.resize(static_cast<size_t>(e.length));
                lzo_uint produced = unpacked.size();
                lzo1x_decompress_safe(block.data() + 4, block.size() - 4, unpacked.data(), &produced, nullptr);
                // A new file, as the resolver writes one after removing the
                // last (rewriting one in place costs a file system more).
                std::remove(peerOut.c_str());
                FILE* out = std::fopen(peerOut.c_str(), "wb");
                std::fwrite(unpacked.data(), 1, produced, out);
                std::fclose(out);
            }
        }, RoundClock::ThreadCpu);
    // The last entry of both sides, byte for byte.
    same = same && readAll(buffer) == readAll(peerOut);
    std::remove(peerOut.c_str());
    printComparison("resolveArchiveFile, 15 level pictures", c, 0, same ? "same bytes" : "BYTES DIFFER", report);
    std::fprintf(report, "%-44s ours %10.1f MB/s   peer %10.1f MB/s (medians)\n", "", bytes / c.ours.median,
                 bytes / c.peer.median);
}

void lzss(const std::string& media, int rounds) {
    // The game's pictures, one after the other, as the bytes to pack.
    std::vector<uint8_t> pictures;
    for (const char* name : SPRITES) {
        const std::vector<uint8_t> b = readAll(media + "/" + name);
        pictures.insert(pictures.end(), b.begin(), b.end());
    }
    while (pictures.size() < 4u << 20) pictures.insert(pictures.end(), pictures.begin(), pictures.end());
    std::unique_ptr<Packer> packer(new Packer);
    packer->method = 0;
    for (size_t size = 16u << 10; size <= 4u << 20; size *= 4) {
        packer->pack(pictures.data(), static_cast<int32_t>(size));
        const std::vector<uint8_t> stream(packer->output.get(), packer->output.get() + packer->outputLength);
        std::vector<uint8_t> deflated(compressBound(size));
        uLongf deflatedSize = deflated.size();
        compress2(deflated.data(), &deflatedSize, pictures.data(), size, Z_DEFAULT_COMPRESSION);
        std::vector<uint8_t> inflated(size);
        const int batch = size <= 64u << 10 ? 20 : 2;
        const auto c = interleavedRounds(rounds, batch,
            [&] { packer->unpack(stream.data(), static_cast<int32_t>(stream.size())); },
            [&] {
                uLongf n = inflated.size();
                uncompress(inflated.data(), &n, deflated.data(), deflatedSize);
            }, RoundClock::ThreadCpu);
        const bool same = packer->outputLength == static_cast<int32_t>(size) &&
                          std::memcmp(packer->output.get(), pictures.data(), size) == 0 &&
                          std::memcmp(inflated.data(), pictures.data(), size) == 0;
        char what[64];
        std::snprintf(what, sizeof what, "LZSS unpack %zu KB (zlib: uncompress)", size >> 10);
        printComparison(what, c, 0, same ? "same bytes" : "BYTES DIFFER", report);
    }
}

void bmp(const std::string& media, int rounds) {
    const std::string path = media + "/1/11.bmp";
    ImageRgba image;
    SDL_Surface* peer = nullptr;
    const auto c = interleavedRounds(rounds, 20, [&] { image.loadBmp(path.c_str(), NO_COLOUR_KEY); },
        [&] {
            if (peer) SDL_FreeSurface(peer);
            peer = IMG_Load(path.c_str());
        }, RoundClock::ThreadCpu);
    bool same = peer && peer->format->BytesPerPixel == 3 && image.width == peer->w && image.height == peer->h;
    for (int32_t y = 0; same && y < image.height; ++y) {
        for (int32_t x = 0; same && x < image.width; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(peer->pixels) + y * peer->pitch + x * 3;
            Uint8 r, g, b;
            SDL_GetRGB(p[0] | p[1] << 8 | p[2] << 16, peer->format, &r, &g, &b);
            const uint8_t* q = image.pixelAt(x, y);
            same = q[0] == r && q[1] == g && q[2] == b && q[3] == 255;
        }
    }
    char what[64];
    std::snprintf(what, sizeof what, "BMP %dx%d 24-bit (ours: to RGBA)", image.width, image.height);
    printComparison(what, c, 0, same ? "same pixels" : "PIXELS DIFFER", report);
    SDL_FreeSurface(peer);
}

void textObject(int rounds) {
    constexpr int32_t FACES = 1 << 16;
    const std::string path = "/tmp/loading_bench_mesh_" + std::to_string(getpid()) + ".vxm";
    const std::string text = separateTrianglesText(FACES);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) return;
    MeshObject mesh;
    int loaded = 0;
    std::vector<float> numbers;
    const auto c = interleavedRounds(rounds, 1, [&] { loaded = mesh.load(path.c_str(), false); },
        [&] {
            numbers.clear();
            FILE* in = std::fopen(path.c_str(), "rb");
            if (!in) return;
            float x;
            if (std::fscanf(in, "%*s") == 0)
                while (std::fscanf(in, "%f", &x) == 1) numbers.push_back(x);
            std::fclose(in);
        }, RoundClock::ThreadCpu);
    std::remove(path.c_str());
    // The version, the pair and face counts, ten numbers a face, the frame
    // and vertex counts, and three numbers for each of three vertices a face.
    const size_t inFile = 5 + size_t(FACES) * 19;
    const bool same = loaded == 1 && mesh.frames.count == 1 && mesh.frames.data[0].packed.count == FACES * 4 &&
                      numbers.size() == inFile;
    char what[64];
    std::snprintf(what, sizeof what, "text object %dk faces, ms (peer: fscanf)", FACES >> 10);
    printComparison(what, c.scaled(1e-3), 0, same ? "same counts" : "COUNTS DIFFER", report);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: loading_bench MEDIA_FOLDER ARCHIVE [ROUNDS]\n");
        return 2;
    }
    const std::string media = argv[1], archive = argv[2];
    const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 15;
    // The runtime's own log lines (the failed real-file tests of every
    // lookup) go where the game's go, out of the way of the figures.
    report = fdopen(dup(1), "w");
    std::freopen("/dev/null", "w", stdout);
    lzo_init();
    gp2xScreen.open(0, 320, 240, 0);
    primaryArchive = createArchiveSlot();
    RtString primary, none;
    primary.constructFromCString(archive.c_str());
    none.constructFromCString("");
    setArchiveNames(primary, none);
    // Lookups try the current folder first: the archive's, as in the game.
    const size_t slash = archive.rfind('/');
    if (slash != std::string::npos && chdir(archive.substr(0, slash).c_str()) != 0) return 1;

    printComparisonHeader("peer best", "us per call, ms where marked", report);
    const std::string only = argc > 4 ? argv[4] : "";
    if (only.empty() || only == "sprites") sprites(media, rounds);
    if (only.empty() || only == "resolve") resolving(archive, rounds);
    if (only.empty() || only == "lzss") lzss(media, rounds);
    if (only.empty() || only == "bmp") bmp(media, rounds);
    if (only.empty() || only == "mesh") textObject(rounds);
    std::fprintf(report, "(ratio: the peer's time over ours, on the bests and on the medians; above 1: ours is faster)\n");
    releaseArchiveSlot(primaryArchive);
    primary.destroy();
    none.destroy();
    std::fflush(report);
    return 0;
}
