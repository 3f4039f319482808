// The language's 2D graphics commands as generated programs call them:
// numbers as doubles, names and texts as RtString. Each converts its
// arguments (int: truncated and saturated; float: rounded; unsigned: a
// negative number gives 0) and calls the graphics context; the few with
// logic of their own are the alpha command, zooming about the centre, font
// loading with the built-in fallback, the background command and the
// blend-in transition.
#pragma once

#include "values/rt_string.h"

#include <cstdint>

// Duration of the blend-in transition.
constexpr double BLEND_TIME_MS = 1500.0;

// The font slot the text commands draw in.
extern int32_t currentFont;

// The frame step the blend-in transition shows each of its steps through:
// the lifecycle's, which it installs at start-up. Without one the steps are
// drawn but not shown.
using FrameStepHook = void (*)();
void setFrameStepHook(FrameStepHook hook);

void clearBackground();
// 0: opaque; negative: alpha blend; positive: additive; |a| up to 1 also
// sets the global alpha factor.
void setAlphaMode(double a);
void drawSprite(double n, double x, double y);
void drawSpriteStretched(double n, double x, double y, double w, double h);
// Stretched about the sprite's centre by zx and zy.
void drawSpriteZoomed(double n, double x, double y, double zx, double zy);
void drawSpriteRotated(double n, double x, double y, double angle);
void drawSpriteRotatedZoomed(double n, double x, double y, double angle, double zoom);
double grabSprite(double n, double x, double y, double w, double h);
void copyScreenToBackground();
// Font slots are held to 0..31.
void setCurrentFont(double n);
void setTransparentColour(double c);
double spritesCollide(double a, double xa, double ya, double b, double xb, double yb);
void drawScreenLine(double x1, double y1, double x2, double y2, double c);
void setPixel(double x, double y, double c);
void drawRectangle(double x, double y, double w, double h, double c);
// The colour number R + 256 G + 65536 B of a back-buffer pixel.
double getPixel(double x, double y);
void getSpriteSize(double n, double& w, double& h);
void getFontSize(double& w, double& h);
void getScreenSize(double& w, double& h);
void setViewport(double x, double y, double w, double h);
void createRenderTarget(double t, double n, double w, double h);
// Negative: back to the screen.
void selectRenderTarget(double t);
// A polygon through the renderer: started with sprite n's texture (-1:
// untextured), one vertex per call (texture position in the sprite's
// pixels, colour number), drawn as one triangle fan by endPolygon.
void startPolygon(double n);
void addPolygonVertex(double x, double y, double tx, double ty, double c);
void endPolygon();
void setFrameRateLimit(double fps);
void printText(const RtString& s, double x, double y);
void printNumber(double v, double x, double y);
double saveScreenAsBmp(const RtString& name);
double saveImageAsBmp(const RtString& name, double n);
// Loads with the sprite colour key; a name that does not resolve is reported.
void loadSprite(const RtString& name, double n);
// Loads with the fixed key 0x8000FF. 1 or 0.
double loadSpriteDefaultKey(const RtString& name, double n);
// Makes the clamped slot current and loads the font, or the built-in one.
void loadFont(const RtString& name, double n);
// Background 0 from the picture and drawn at once, or emptied and cleared.
void loadBackground(const RtString& name);
// Fades from the screen to the picture over BLEND_TIME_MS, presenting
// frames, and keeps the picture as the frame background.
void blendInPicture(const RtString& name);
int32_t getSpriteTextureId(double n);
