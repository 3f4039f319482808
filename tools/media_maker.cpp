// media_maker: draws and synthesises the game's media into a folder, from
// fixed seeds, so every build makes the same files. With --test-levels the
// level pictures are the flat test set instead of the game's own.
#include "tools/media/game_media.h"
#include "tools/media/media_files.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool testLevels = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--test-levels") == 0) testLevels = true;
        else if (folder.empty() && argv[i][0] != '-') folder = argv[i];
        else folder.clear(), i = argc;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: media_maker [--test-levels] FOLDER\n");
        return 2;
    }
    std::vector<Picture> pictures = makePages();
    for (auto* part : {makeSprites, makeFonts, testLevels ? makeTestLevels : makeLevels})
        for (Picture& p : part()) pictures.push_back(std::move(p));
    bool ok = true;
    for (const Picture& p : pictures)
        ok = makeFoldersFor(folder, p.name) && writeBmp24(folder + "/" + p.name, p.canvas) && ok;
    for (const Sound& s : makeSounds())
        ok = makeFoldersFor(folder, s.name) && writeWav(folder + "/" + s.name, s.samples, SOUND_RATE) && ok;
    return ok ? 0 : 1;
}
