/*
 * Runs the game through runtime commands, keeping every value in the shared GameState and the
 * score and best-score texts. runGameMain sets the program up once, then repeats the title, intro
 * pages, sprite loading, fifteen levels and end screen. The level number doubles as the sprite
 * number of its picture, because loadGameSprites places the fifteen pictures at sprites 1 to 15.
 * Each level zooms its picture over 3500 ms of frame time while the pad pans it, and scores the
 * brightness under the probe on its last frame. SELECT ends the program from the intro, level and
 * end-screen loops.
 */
#include "game/game_main.h"

#include "files/archive.h"
#include "graphics2d/commands_2d.h"
#include "runtime/errors.h"
#include "runtime/gp2x/input_commands.h"
#include "runtime/lifecycle.h"
#include "runtime/sound.h"
#include "runtime/system_commands.h"
#include "values/math_commands.h"
#include "values/operators.h"

#include <cstdlib>

GameState game;
RtString scoreText;
RtString bestScoreText;

namespace {

constexpr double KEY_SELECT = 15;
constexpr double KEY_UP = 200;
constexpr double KEY_LEFT = 203;
constexpr double KEY_RIGHT = 205;
constexpr double KEY_DOWN = 208;

constexpr double PROBE_SPRITE = 34;
constexpr double TURNING_SPRITE = 35;
constexpr double LEVEL_COUNT = 15;

const char* const INTRO_PAGES[] = {"debut/page0a.bmp", "debut/page0b.bmp", "debut/page0c.bmp", "debut/page0e.bmp",
                                   "debut/page0f.bmp"};
const char* const LEVEL_PICTURES[] = {"1/11.bmp", "1/12.bmp", "1/13.bmp", "1/14.bmp", "1/15.bmp",
                                      "2/21.bmp", "2/22.bmp", "2/23.bmp", "2/24.bmp", "2/25.bmp",
                                      "3/31.bmp", "3/32.bmp", "3/33.bmp", "3/34.bmp", "3/35.bmp"};

// The game's global texts live from static set-up to the exit-time handlers,
// after the runtime's own (whose set-up runs first).
struct GameTexts {
    GameTexts() {
        scoreText.constructEmpty();
        bestScoreText.constructEmpty();
        std::atexit([] {
            bestScoreText.destroy();
            scoreText.destroy();
        });
    }
} gameTexts;

void endOnSelect() {
    if (keyState(KEY_SELECT) == 1) endCommand();
}

void playMusicAt(const char* name) {
    setMusicVolume(0.2);
    playMusic(RtText(name).get());
}

void title() {
    loadFont(RtText("minifont.bmp").get(), 1);
    setCurrentFont(1);
    loadBackground(RtText("debut/intro.bmp").get());
    presentFrame();
    playMusicAt("hgp.wav");
    waitForKey();
}

void introPages() {
    for (const char* page : INTRO_PAGES) {
        loadBackground(RtText(page).get());
        game.frameCounter = 0;
        // Each page stays on screen for 8 presented frames.
        while (game.frameCounter < 8) {
            game.frameCounter += 1;
            presentFrame();
            endOnSelect();
        }
    }
}

void stageTransition() {
    // The counter doubles as the star's angle, running from -20 to 19 over 40 frames.
    game.frameCounter = -20;
    do {
        loadBackground(RtText("debut/page0f.bmp").get());
        drawSpriteRotated(TURNING_SPRITE, game.screenCentreX - 32, game.screenCentreY - 32, game.frameCounter);
        game.frameCounter += 1;
        presentFrame();
    } while (game.frameCounter < 20);
    loadBackground(RtText("debut/page0f.bmp").get());
    presentFrame();
}

void panWithThePad() {
    // Left and up add to the offset and right and down subtract from it, by panStep for each frame
    // a key is held.
    if (keyState(KEY_LEFT) == 1) game.panX += game.panStep;
    if (keyState(KEY_RIGHT) == 1) game.panX -= game.panStep;
    if (keyState(KEY_UP) == 1) game.panY += game.panStep;
    if (keyState(KEY_DOWN) == 1) game.panY -= game.panStep;
    endOnSelect();
}

// The colour under the probe, split into its channels, and its brightness
// as a percentage.
void readProbe() {
    game.probeColour = getPixel(120, 160);
    game.red = integerModulo(game.probeColour, 256);
    game.green = integerModulo(game.probeColour * (1.0 / 256), 256);
    game.blue = integerModulo(game.probeColour * (1.0 / 65536), 256);
    // 765 is the largest sum three channels of 0 to 255 can reach, so brightness runs from 0 to 1
    // and percent from 0 to 100, cut toward zero by the cast.
    game.brightness = (game.blue + (game.red + game.green)) / 765;
    game.percent = static_cast<double>(static_cast<int64_t>(game.brightness * 100));
}

void endScreen() {
    loadBackground(RtText("debut/page0a.bmp").get());
    presentFrame();
    playMusicAt("bbp.wav");
    presentFrame();
    game.frameCounter = 0;
    while (game.frameCounter < 120) {
        loadFont(RtText("ordi_font.bmp").get(), 1);
        setCurrentFont(1);
        // The best score keeps the larger of the two; score is zeroed in the first frame, so later
        // frames leave the best score unchanged.
        if (!(game.bestScore > game.score)) game.bestScore = game.score;
        bestScoreText.assignNumber(game.bestScore);
        game.score = 0;
        RtString line;
        // scoreText is not reassigned here, so it still shows the total of the round just
        // finished.
        concatCStringString(line, "Score: ", scoreText);
        printText(line, 30, 36);
        line.destroy();
        concatCStringString(line, "Meilleur :", bestScoreText);
        printText(line, 10, 156);
        line.destroy();
        presentFrame();
        game.frameCounter += 1;
        endOnSelect();
    }
}

}  // namespace

void startGame() {
    setArchiveNames(RtText("wobbet1Box.sbx").get(), RtText("").get());
    setMusicVolume(0.2);
    setScreen(320, 240, 0);
    setFrameRateLimit(30);
    setTransparentColour(16711935);
    // Zeroes every field, bestScore included.
    game = GameState{};
    scoreText.assignCString("");
    bestScoreText.assignCString("");
    double width = 0, height = 0;
    getScreenSize(width, height);
    game.screenCentreX = width * 0.5;
    game.screenCentreY = height * 0.5;
}

void loadGameSprites() {
    loadSprite(RtText("pd.bmp").get(), PROBE_SPRITE);
    loadSprite(RtText("Pf.bmp").get(), TURNING_SPRITE);
    double sprite = 1;
    for (const char* picture : LEVEL_PICTURES) {
        loadSprite(RtText(picture).get(), sprite);
        sprite += 1;
    }
}

void playLevel() {
    game.panX = 0;
    game.panY = 0;
    // A level that runs no frame adds nothing, not the last level's points.
    game.percent = 0;
    if (game.level == 1) {
        playMusicAt("10.mp3");
        setMusicVolume(0.2);
    } else if (game.level == 6) {
        playMusicAt("20.mp3");
    } else if (game.level == 11) {
        playMusicAt("30.mp3");
    }
    // Only levels 6 and 11 give remainder 1 with a level above 1, so the star turns before the
    // second and third stages.
    if (integerModulo(game.level, 5) == 1 && game.level > 1) stageTransition();
    presentFrame();
    // Elapsed time starts at one frame's duration, and frames run until it reaches the 3500 ms
    // budget.
    game.levelElapsedMs = lastFrameDuration();
    game.levelBudgetMs = 3500;
    // The offset shifts the picture in 20-pixel steps, the same on both axes.
    game.pictureOffset = randomUpTo(4) * 20 - 40;
    while (game.levelBudgetMs > game.levelElapsedMs) playLevelFrame();
    game.score += game.percent;
    scoreText.assignNumber(game.score);
    presentFrame();
}

void playLevelFrame() {
    game.levelElapsedMs += lastFrameDuration();
    // At f = 0 the tangent term is 0, so zoom is (0 + 0.2) * 5 = 1 and panStep is 0.9 + 0.9 + 1 =
    // 2.8; the pan speed grows with the zoom.
    double f = game.levelElapsedMs / 3500;
    game.zoom = (tanDegrees(f * (f * 50)) + 0.2) * 5;
    game.panStep = game.zoom * 0.9 + game.zoom * 0.9 + 1;
    panWithThePad();
    drawSpriteZoomed(game.level, game.panX + 50 + game.pictureOffset, game.panY + 50 + game.pictureOffset, game.zoom,
                     game.zoom);
    drawSpriteRotatedZoomed(PROBE_SPRITE, game.screenCentreX - 32, game.screenCentreY - 32, 0, 0.75);
    readProbe();
    // The first square shows the probe colour and the next three one channel each, each scaled to
    // a different byte of the colour value.
    drawRectangle(182, 18, 8, 8, game.probeColour);
    drawRectangle(182, 28, 8, 8, game.red * 256 * 256);
    drawRectangle(182, 38, 8, 8, game.green * 256);
    drawRectangle(182, 48, 8, 8, game.blue);
    RtString line;
    concatCStringString(line, " Score =", scoreText);
    printText(line, 191, 17);
    line.destroy();
    presentFrame();
}

void runGameMain() {
    startGame();
    for (;;) {
        title();
        introPages();
        loadGameSprites();
        for (game.level = 1; game.level <= LEVEL_COUNT; game.level += 1) playLevel();
        endScreen();
    }
}
