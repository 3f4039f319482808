// Project settings: written by the generated program entry before start-up,
// read by initRuntime.
#pragma once

#include <cstdint>

extern int32_t screenWidthSetting;
extern int32_t screenHeightSetting;
extern int32_t rendererModeSetting;
extern int32_t frameRateSetting;
extern int32_t fullScreenSetting;
extern int32_t debugSetting;
extern int32_t mouseSetting;
