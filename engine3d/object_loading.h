// Scene files: an INI text beginning ";VXW" that names texture images and
// object files beside it, read into one object slot (one mesh per named
// object, one renderer texture per named image), and the helpers the reader
// uses to turn its entries into counts, numbers and paths.
#pragma once

#include "engine3d/scene_state.h"
#include "files/ini_store.h"

#include <cstdint>
#include <string>

// Textures, and parts, one scene may name; larger counts are cut to this
// with one line.
constexpr int32_t SCENE_MAX_ENTRIES = 4096;
// A part's path: 1023 characters and the NUL. Longer ones are skipped.
constexpr int32_t SCENE_PATH_CAPACITY = 1024;
// The longest scene file read. Every key and value read takes a text of at
// least 512 bytes, so a longer file of short lines would hold hundreds of
// times its size; a scene of this size names thousands of parts.
constexpr int64_t SCENE_MAX_FILE_BYTES = 1 << 17;

// The name through its last '/' or '\\'; "" when it has neither.
std::string sceneFolder(const char* name);

// folder + value in out, or false (with one line) when the entry must be
// skipped: the path does not fit, the value is absolute or climbs with a
// ".." component, or it names an existing path that is not a regular file.
bool scenePartPath(const std::string& folder, const char* value, char out[SCENE_PATH_CAPACITY]);

// The first value of that key in the first section of that name (both
// without regard to case), or "NO_DATA".
const char* lookupIniValue(const IniStore& s, const char* section, const char* key);

// The value read with the text-to-number rule and narrowed with saturation
// (NaN gives 0); a missing key gives 0.
int32_t sceneNumber(const IniStore& s, const char* section, const char* key);

// The section's "count": negative as 0, above SCENE_MAX_ENTRIES cut to it
// with one line.
int32_t sceneCount(const IniStore& s, const char* section);

// Fills the slot from the scene file at path (read as it is, never resolved
// again); its parts and images are looked up in the folder of folderOf
// (path itself when null). 1; 0 with one line, the slot left empty, when the
// file is longer than SCENE_MAX_FILE_BYTES.
int loadSceneFile(const char* path, ObjectSlot& slot, int32_t colourKey, const char* folderOf);
