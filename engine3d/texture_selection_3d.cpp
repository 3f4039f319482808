/*
 * Holds the global texture selection and the command setting its parameter.
 */
#include "engine3d/texture_selection_3d.h"

#include "graphics2d/command_conversions.h"

TextureSelection3d textureSelection3d = {-1, -1, 0};

void cmdSetTextureParam3d(double p) { textureSelection3d.parameter = commandInt(p); }
