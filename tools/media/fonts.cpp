// The three font pictures: 16 columns of glyph cells, characters 32..127 in
// rows 2..7 (character c in column c mod 16, row c / 16), as the runtime cuts
// them.
#include "tools/media/game_media.h"

#include <functional>

namespace {

struct FontStyle {
    std::string name;
    // Glyph pixels are scaleY cell pixels high and one wide: at twice the
    // height a one-pixel gap between strokes stays open.
    int cellW, cellH, scaleY, originX, originY;
    Rgb background, outline;
    std::function<Rgb(int cellY)> ink;
};

Canvas fontSheet(const FontStyle& s) {
    Canvas sheet(16 * s.cellW, 8 * s.cellH, s.background);
    std::vector<uint8_t> inked(static_cast<size_t>(s.cellW) * s.cellH);
    for (int c = 32; c < 128; ++c) {
        const int left = (c % 16) * s.cellW, top = (c / 16) * s.cellH;
        auto at = [&](int x, int y) -> uint8_t& { return inked[static_cast<size_t>(y) * s.cellW + x]; };
        for (int y = 0; y < s.cellH; ++y)
            for (int x = 0; x < s.cellW; ++x) {
                int q = x - s.originX, r = y - s.originY;
                at(x, y) = q >= 0 && r >= 0 && glyphBit(static_cast<unsigned char>(c), q, r / s.scaleY);
            }
        for (int y = 0; y < s.cellH; ++y)
            for (int x = 0; x < s.cellW; ++x) {
                if (at(x, y)) {
                    sheet.set(left + x, top + y, s.ink(y));
                    continue;
                }
                bool edge = (x > 0 && at(x - 1, y)) || (x + 1 < s.cellW && at(x + 1, y)) || (y > 0 && at(x, y - 1)) ||
                            (y + 1 < s.cellH && at(x, y + 1));
                if (edge) sheet.set(left + x, top + y, s.outline);
            }
    }
    return sheet;
}

}  // namespace

std::vector<Picture> makeFonts() {
    const std::vector<FontStyle> styles = {
        // Loaded at start-up while the font key is still black.
        {"smalfont.bmp", 8, 8, 1, 1, 1, {0, 0, 0}, {30, 60, 150}, [](int) { return Rgb{215, 235, 255}; }},
        // Yellow to orange, top to bottom, with a brown outline.
        {"minifont.bmp", 8, 8, 1, 1, 1, KEY_MAGENTA, {70, 30, 0},
         [](int y) { return mix(Rgb{255, 245, 90}, Rgb{255, 130, 20}, (y - 1) / 5.0); }},
        // A terminal's green at twice the height, with dim scan lines.
        {"ordi_font.bmp", 10, 16, 2, 2, 2, KEY_MAGENTA, {0, 50, 20},
         [](int y) { return y % 2 == 0 ? Rgb{150, 255, 170} : Rgb{60, 190, 90}; }},
    };
    std::vector<Picture> fonts;
    for (const FontStyle& s : styles) fonts.push_back({s.name, fontSheet(s)});
    return fonts;
}
