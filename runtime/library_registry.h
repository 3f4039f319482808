// The registry of shared objects the symbol lookup searches: library handles
// and their lower-case names, index by index. Nothing in this runtime opens a
// shared object, so it stays empty.
#pragma once

#include "values/dyn_array.h"
#include "values/rt_string.h"

extern DynArray<void*>* libraryHandles;
extern DynArray<RtString>* libraryNames;

// Static set-up: both arrays empty; destroyLibraryRegistry registered for exit.
void initLibraryRegistry();

// At exit: closes every registered handle, then frees both arrays.
void destroyLibraryRegistry();

// The language's symbol lookup: out := the symbol of the named library, or
// null. The library name is changed to lower case in place.
void librarySymbol(RtString& library, const RtString& symbol, void** out);
