// The game's main program: the title, the five intro pages, the fifteen
// picture levels in three stages and the end screen, over and over until
// END. Every number is a double and every action a runtime command.
#pragma once

#include "values/rt_string.h"

// The program's globals, all 0 or empty when it starts.
struct GameState {
    double score, bestScore;
    double level;
    double panX, panY;
    double screenCentreX, screenCentreY;
    double frameCounter;
    double levelElapsedMs, levelBudgetMs;
    double pictureOffset;
    double zoom, panStep;
    double probeColour, red, green, blue, brightness, percent;
};

extern GameState game;
// The two texts, constructed by the game's static set-up.
extern RtString scoreText;
extern RtString bestScoreText;

// The program's start: archive, music volume, screen, frame rate, key
// colour, the globals cleared and the screen centre.
void startGame();
// The sprites: the probe's reticle, the transition's star, the 15 levels.
void loadGameSprites();
// One frame of the current level: zoom, pan, picture, probe, squares,
// score line, presentation.
void playLevelFrame();
// The current level from its start to its points: music, the stage
// transition where one is due, its frames until its time is spent, and the
// points of its last frame added to the score.
void playLevel();

// Never returns: the program ends through END.
[[noreturn]] void runGameMain();
