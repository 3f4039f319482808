// Listing the current folder into a text array, folders first, then the
// files whose names match a wildcard pattern; and the wildcard rule itself.
#pragma once

#include "values/dim_array.h"
#include "values/rt_string.h"

#include <cstddef>

// Dimensions array to folders + files elements: every folder ("." and ".."
// included, unfiltered) in reading order, then every other entry whose name
// matches pattern. Nothing is sorted. The result is files + 65536 x folders,
// the file count held to 65535 so that it cannot spill into the folders.
double listDirectory(const RtString& pattern, StrArray& array);

// files + 65536 x folders with files held to 65535.
double packListingCounts(size_t files, size_t folders);

// The whole text against the whole pattern: '*' is any run of characters
// (the empty run and '.' included), '?' one character other than '.', and
// every other character itself, the letters A-Z equal to a-z. 1 or 0.
int matchWildcard(const char* pattern, const char* text);
