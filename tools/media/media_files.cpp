/*
 * Each file is built whole in memory, header fields appended little-endian with le16, le32 and
 * tag, then handed to writeAll, which writes it in one go and deletes the file if writing or
 * closing fails. Folders named in a media name are not made here: makeFoldersFor has to run first
 * for names containing a slash.
 */
#include "tools/media/media_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Low byte first; only the low 16 bits of v are kept.
void le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(std::vector<uint8_t>& out, uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}
void tag(std::vector<uint8_t>& out, const char* fourBytes) { out.insert(out.end(), fourBytes, fourBytes + 4); }

bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "media_maker: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is on the left so it runs even when fwrite came up short.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "media_maker: write failed: %s\n", path.c_str());
        // A partly written file is deleted rather than left behind.
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

bool makeFoldersFor(const std::string& root, const std::string& name) {
    // Parents first: "a/b/c.bmp" makes root/a, then root/a/b; a name with no slash makes nothing,
    // and an existing folder is not an error.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        std::string folder = root + "/" + name.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "media_maker: cannot make folder %s: %s\n", folder.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool writeBmp24(const std::string& path, const Canvas& picture) {
    const uint32_t width = static_cast<uint32_t>(picture.width()), height = static_cast<uint32_t>(picture.height());
    // Rounds 3 bytes a pixel up to a multiple of 4: width 5 gives 15, then 16; width 320 gives
    // 960.
    const uint32_t stride = (3 * width + 3) & ~3u;
    std::vector<uint8_t> out;
    out.reserve(54 + stride * height);
    out.push_back('B');
    out.push_back('M');
    // Size of the 14-byte file header plus the 40-byte info header, then the pixels.
    le32(out, 54 + stride * height);
    le32(out, 0);
    le32(out, 54);
    le32(out, 40);
    le32(out, width);
    le32(out, height);
    le16(out, 1);
    le16(out, 24);
    // Uncompressed; 2835 pixels per metre is about 72 dpi.
    le32(out, 0);
    le32(out, stride * height);
    le32(out, 2835);
    le32(out, 2835);
    le32(out, 0);
    le32(out, 0);
    // Counting down with row-- > 0 writes rows height-1 to 0 without unsigned wrap, the bottom-up
    // order a positive height means.
    for (uint32_t row = height; row-- > 0;) {
        size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            Rgb c = picture.get(static_cast<int>(x), static_cast<int>(row));
            // Pixels are stored blue, green, red.
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        // Zero bytes pad the row up to stride.
        out.resize(start + stride, 0);
    }
    return writeAll(path, out);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    tag(out, "RIFF");
    // File size minus the 8 bytes of the RIFF tag and this field: 4 for "WAVE", 24 for the fmt
    // chunk, 8 for the data header.
    le32(out, 36 + dataBytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    le32(out, 16);
    le16(out, 1);  // PCM
    le16(out, 1);  // mono
    le32(out, rate);
    // Byte rate and block align follow from mono 16-bit samples: two bytes each.
    le32(out, rate * 2);
    le16(out, 2);
    le16(out, 16);
    tag(out, "data");
    le32(out, dataBytes);
    // The cast keeps the two's-complement bits, so negative samples are written intact.
    for (int16_t s : samples) le16(out, static_cast<uint16_t>(s));
    return writeAll(path, out);
}
