/*
 * Zero until the generated entry assigns the project settings.
 */
#include "runtime/settings.h"

int32_t screenWidthSetting = 0;
int32_t screenHeightSetting = 0;
int32_t rendererModeSetting = 0;
int32_t frameRateSetting = 0;
int32_t fullScreenSetting = 0;
int32_t debugSetting = 0;
int32_t mouseSetting = 0;
