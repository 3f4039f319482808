/*
 * Keeps two arrays matched by index, library handles and their names. They are created at static
 * set-up and torn down at exit. librarySymbol lower-cases the requested name in place, looks for
 * an entry with an equal name and a live handle, and asks dlsym for the symbol there.
 */
#include "runtime/library_registry.h"

#include "runtime/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

DynArray<void*>* libraryHandles = nullptr;
DynArray<RtString>* libraryNames = nullptr;

void initLibraryRegistry() {
    libraryHandles = new DynArray<void*>();
    libraryNames = new DynArray<RtString>();
    // The arrays are freed at exit through this handler.
    std::atexit(destroyLibraryRegistry);
}

void destroyLibraryRegistry() {
    if (libraryHandles != nullptr) {
        // Null handles are skipped; the others are closed before the arrays are deleted.
        for (int32_t i = 0; i < libraryHandles->count; ++i)
            if (libraryHandles->data[i] != nullptr) dlclose(libraryHandles->data[i]);
    }
    delete libraryHandles;
    libraryHandles = nullptr;
    delete libraryNames;
    libraryNames = nullptr;
}

void librarySymbol(RtString& library, const RtString& symbol, void** out) {
    *out = nullptr;
    // Only ASCII A to Z change, so "MyLib" becomes "mylib".
    for (uint32_t i = 0; i < library.length; ++i) {
        unsigned char c = library.charAt(static_cast<int32_t>(i));
        if (c >= 'A' && c <= 'Z') library.setCharAt(static_cast<int32_t>(i), static_cast<unsigned char>(c - 'A' + 'a'));
    }
    if (libraryNames != nullptr && libraryHandles != nullptr) {
        // The search stops at the end of the shorter array.
        for (int32_t i = 0; i < libraryNames->count && i < libraryHandles->count; ++i) {
            const RtString& name = libraryNames->data[i];
            if (name.length == library.length &&
                std::memcmp(name.cStr(), library.cStr(), library.length) == 0 &&
                libraryHandles->data[i] != nullptr) {
                *out = dlsym(libraryHandles->data[i], symbol.cStr());
                return;
            }
        }
    }
    // Reached when no entry matched, so out stays null; the message appears only with the debug
    // setting on.
    if (debugSetting != 0) std::printf("%s%s", "Failed to load: ", library.cStr());
}
