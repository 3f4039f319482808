// Fuzz harness of the INI loader: any bytes as an INI file, then a lookup
// of every entry it gave: in the first section of a name (the only one
// lookups search) each key finds a value.
#include "files/ini_store.h"
#include "tests/support/fuzz_input.h"

#include <strings.h>

namespace {

bool firstOfItsName(const IniStore& store, int32_t s) {
    for (int32_t i = 0; i < s; ++i)
        if (strcasecmp(store.sections.data[i].name.cStr(), store.sections.data[s].name.cStr()) == 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".ini");
    IniStore store;
    RtText name(path);
    store.load(name.get());
    for (int32_t s = 0; s < store.sections.count; ++s) {
        const IniSection& section = store.sections.data[s];
        const bool searched = firstOfItsName(store, s);
        for (int32_t e = 0; e < section.entries.count; ++e) {
            const IniEntry& entry = section.entries.data[e];
            FUZZ_CHECK(!searched || store.findValue(section.name.cStr(), entry.key.cStr()) != nullptr);
        }
    }
    return 0;
}
