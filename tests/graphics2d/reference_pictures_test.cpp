// The readers against pictures made by others: the PNG reference suite and
// BMP/PNG twins shipped in Debian's Go packages, and the damaged pictures of
// an image library's test set. Decoded pixels are compared with PIL's.
#include "graphics2d/colour.h"
#include "graphics2d/image_rgba.h"
#include "tests/graphics2d/picture_oracle.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> imageBytes(const ImageRgba& image) {
    return {image.rgba, image.rgba + static_cast<size_t>(image.width) * image.height * 4};
}

// The oracle's pixels with the colour-key rule applied.
std::vector<uint8_t> keyed(const OraclePicture& p, int32_t key) {
    std::vector<uint8_t> out = p.rgba;
    if (!p.keyable) return out;
    for (size_t i = 0; i < out.size(); i += 4)
        if (rgbToColour(out[i], out[i + 1], out[i + 2]) == key) std::memset(&out[i], 0, 4);
    return out;
}

// The colour number of a pixel that is likely to occur more than once.
int32_t someColour(const OraclePicture& p) {
    const size_t middle = (static_cast<size_t>(p.height / 2) * p.width + p.width / 2) * 4;
    return rgbToColour(p.rgba[middle], p.rgba[middle + 1], p.rgba[middle + 2]);
}

TEST(ReferencePictures, PngSuiteDecodesLikePil) {
    const std::vector<std::string> files = installedFiles("golang-1.19-src", "/image/png/testdata/pngsuite/", ".png");
    if (files.empty()) GTEST_SKIP() << "golang-1.19-src is not installed";
    const std::vector<OraclePicture> pil = decodeWithPil(files);
    ASSERT_EQ(pil.size(), files.size());
    int decoded = 0, refused = 0;
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string name = baseName(files[n]);
        SCOPED_TRACE(name);
        const OraclePicture& want = pil[n];
        ImageRgba image;
        image.prepare(2, 1);
        std::memset(image.rgba, 0x5A, 8);
        ::testing::internal::CaptureStdout();
        const int result = image.loadPng(files[n].c_str(), NO_COLOUR_KEY);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (want.refused) {
            // Grey with alpha: refused without a message, the image untouched.
            ++refused;
            EXPECT_EQ(result, 0);
            EXPECT_EQ(printed, "");
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(imageBytes(image), std::vector<uint8_t>(8, 0x5A));
            continue;
        }
        ++decoded;
        ASSERT_EQ(result, 1);
        ASSERT_EQ(image.width, want.width);
        ASSERT_EQ(image.height, want.height);
        EXPECT_EQ(imageBytes(image), want.rgba);

        const int32_t key = someColour(want);
        ASSERT_EQ(image.loadPng(files[n].c_str(), key), 1);
        EXPECT_EQ(imageBytes(image), keyed(want, key));
    }
    EXPECT_GE(decoded, 25);
    EXPECT_GE(refused, 5);
}

TEST(ReferencePictures, BmpTwinsMatchTheirPngs) {
    const char* twins[] = {"video-001", "yellow_rose-small", "yellow_rose-small-v5", "colormap"};
    std::vector<std::string> files;
    for (const char* twin : twins) {
        for (const char* ext : {".bmp", ".png"}) {
            const std::vector<std::string> found =
                installedFiles("golang-golang-x-image-dev", std::string("/x/image/testdata/") + twin + ext, ext);
            if (found.empty()) GTEST_SKIP() << "golang-golang-x-image-dev is not installed";
            files.push_back(found[0]);
        }
    }
    const std::vector<OraclePicture> pil = decodeWithPil(files);
    ASSERT_EQ(pil.size(), files.size());
    for (size_t n = 0; n < files.size(); n += 2) {
        SCOPED_TRACE(baseName(files[n]));
        const OraclePicture& png = pil[n + 1];
        ASSERT_FALSE(png.refused);
        ImageRgba fromBmp;
        ASSERT_EQ(fromBmp.loadBmp(files[n].c_str(), NO_COLOUR_KEY), 1);
        ASSERT_EQ(fromBmp.width, png.width);
        ASSERT_EQ(fromBmp.height, png.height);
        // The BMP reader takes no alpha: compare colours, and every pixel opaque.
        std::vector<uint8_t> got = imageBytes(fromBmp), want = png.rgba;
        for (size_t i = 3; i < got.size(); i += 4) {
            ASSERT_EQ(got[i], 255);
            want[i] = 255;
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(got, pil[n].rgba);

        const int32_t key = someColour(pil[n]);
        ASSERT_EQ(fromBmp.loadBmp(files[n].c_str(), key), 1);
        EXPECT_EQ(imageBytes(fromBmp), keyed(pil[n], key));
    }
}

// Damaged and unusual pictures: each either fails or gives a whole picture,
// and under the sanitizers nothing reads or writes out of bounds.
TEST(ReferencePictures, HostilePicturesFailOrDecode) {
    std::vector<std::string> files = installedFiles("gdk-pixbuf-tests", "/installed-tests/", ".bmp");
    const std::vector<std::string> pngs = installedFiles("gdk-pixbuf-tests", "/installed-tests/", ".png");
    if (files.empty() || pngs.empty()) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
    files.insert(files.end(), pngs.begin(), pngs.end());
    int loaded = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ImageRgba image;
        // Both readers on every file, as the picture loaders try them.
        for (int reader = 0; reader < 2; ++reader) {
            const int result = reader == 0 ? image.loadBmp(file.c_str(), DEFAULT_COLOUR_KEY)
                                           : image.loadPng(file.c_str(), DEFAULT_COLOUR_KEY);
            ASSERT_TRUE(result == 0 || result == 1);
            if (result == 1) {
                ++loaded;
                ASSERT_GT(image.width, 0);
                ASSERT_GT(image.height, 0);
                ASSERT_GE(static_cast<int64_t>(image.capacity), int64_t{image.width} * image.height * 4);
                // Touch every byte, so a short buffer shows under the sanitizers.
                uint32_t sum = 0;
                for (uint8_t v : imageBytes(image)) sum += v;
                (void)sum;
            } else if (reader == 0) {
                EXPECT_EQ(image.rgba, nullptr);
            }
        }
    }
    EXPECT_GT(loaded, 0);
}

// Every prefix of a real BMP and PNG file: a cut-short file fails or decodes.
TEST(ReferencePictures, EveryTruncationOfARealPictureIsSafe) {
    const std::vector<std::string> found = installedFiles(
        "golang-golang-x-image-dev", "/x/image/testdata/yellow_rose-small", "");
    std::vector<std::string> files;
    for (const std::string& f : found)
        if (f.find(".bmp") != std::string::npos || f.find(".png") != std::string::npos) files.push_back(f);
    if (files.empty()) GTEST_SKIP() << "golang-golang-x-image-dev is not installed";
    TempFolder folder;
    const std::string cut = folder.file("cut");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string whole = readTextFile(file);
        const bool isBmp = file.find(".bmp") != std::string::npos;
        for (size_t length = 0; length < whole.size(); ++length) {
            writeTextFile(cut, whole.substr(0, length));
            ImageRgba image;
            const int result = isBmp ? image.loadBmp(cut.c_str(), NO_COLOUR_KEY) : image.loadPng(cut.c_str(), NO_COLOUR_KEY);
            // A BMP needs every pixel byte; a PNG needs its image data at least.
            if (isBmp || length < whole.size() / 2) {
                ASSERT_EQ(result, 0) << length;
            }
        }
    }
}

}  // namespace
