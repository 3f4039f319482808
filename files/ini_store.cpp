#include "files/ini_store.h"

#include "files/archive.h"
#include "files/atomic_file.h"
#include "files/file_channels.h"
#include "files/fopen_case.h"
#include "files/text_lines.h"
#include "runtime/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The global store is never destroyed: its exit-time handler, registered by
// the static set-up, releases it, and must find it intact whatever order the
// C++ destructors run in.
union GlobalStore {
    constexpr GlobalStore() : store() {}
    ~GlobalStore() {}
    IniStore store;
};
GlobalStore globalStore;

// Growth of the arrays the loader fills; sections appended by putIniValue
// keep the default growth.
constexpr int32_t LOADED_SECTIONS_FIRST = 8;
constexpr int32_t LOADED_SECTIONS_STEP = 16;
constexpr int32_t LOADED_ENTRIES_FIRST = 32;
constexpr int32_t LOADED_ENTRIES_STEP = 32;

bool isBlank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// The next slot of the array, added in place. It may still hold an element
// that a removal moved away: the caller sets every field.
template <typename T>
T& appendSlot(DynArray<T>& items) {
    // Doubling, not the array's fixed steps: each growth copies every entry
    // read so far.
    items.reserveDoubling(items.count + 1, INT32_MAX - 1);
    return items.data[items.count++];
}

// Appends an empty section of that name in place.
IniSection& appendSection(DynArray<IniSection>& sections, const char* name, int32_t entriesFirst,
                          int32_t entriesStep) {
    IniSection& s = appendSlot(sections);
    s.name.get().assignCString(name);
    s.entries.clear();
    s.entries.firstCapacity = entriesFirst;
    s.entries.growBy = entriesStep;
    return s;
}

// Index of the first element whose name (section) or key (entry) equals
// the text without regard to case, or -1.
const char* nameOf(const IniSection& s) { return s.name.cStr(); }
const char* nameOf(const IniEntry& e) { return e.key.cStr(); }

template <typename T>
int32_t findFirst(const DynArray<T>& items, const char* name) {
    for (int32_t i = 0; i < items.count; ++i)
        if (strcasecmp(nameOf(items.data[i]), name) == 0) return i;
    return -1;
}

// The loader's state between lines: the current section name and the
// entries read since the last header.
class IniParser {
public:
    explicit IniParser(DynArray<IniSection>& target) : sections(target) {
        pending.firstCapacity = LOADED_ENTRIES_FIRST;
        pending.growBy = LOADED_ENTRIES_STEP;
    }

    void line(const char* text) {
        const char* p = skipBlanks(text);
        if (*p == 0 || *p == ';') return;
        if (*p == '[') {
            header(p + 1);
        } else {
            entry(p);
        }
    }

    // Entries before the first header, or after the last, become a section
    // of the current name; a header with nothing under it leaves none.
    void flush() {
        if (pending.count == 0) return;
        IniSection& s = appendSection(sections, currentName.cStr(), LOADED_ENTRIES_FIRST, LOADED_ENTRIES_STEP);
        s.entries.assign(pending);
        pending.resetCount();
    }

private:
    void header(const char* p) {
        flush();
        p = skipBlanks(p);
        const char* end = p;
        while (*end != 0 && !isBlank(*end) && *end != '=') ++end;
        if (end > p && end[-1] == ']') --end;
        // An empty name ([], [ ] or a lone [) keeps the current one.
        if (end > p) currentName.get().assignCounted(p, static_cast<uint32_t>(end - p));
    }

    void entry(const char* p) {
        const char* keyEnd = p;
        while (*keyEnd != 0 && *keyEnd != '=' && !isBlank(*keyEnd)) ++keyEnd;
        if (*keyEnd == 0) return;
        const char* at = *keyEnd == '=' ? keyEnd : skipBlanks(keyEnd);
        if (*at != '=') return;
        const char* value = skipBlanks(at + 1);
        // An entry whose value is empty is never read.
        if (*value == 0) return;
        size_t valueLength = std::strlen(value);
        while (valueLength > 0 && static_cast<unsigned char>(value[valueLength - 1]) < 32) --valueLength;

        IniEntry& e = appendSlot(pending);
        e.key.get().assignCounted(p, static_cast<uint32_t>(keyEnd - p));
        e.value.get().assignCounted(value, static_cast<uint32_t>(valueLength));
    }

    DynArray<IniSection>& sections;
    DynArray<IniEntry> pending;
    RtText currentName;
};

void appendLine(std::string& out, const char* a, const char* b = "", const char* c = "") {
    out += a;
    out += b;
    out += c;
    out += "\r\n";
}

void appendSectionText(std::string& out, const IniSection& s) {
    appendLine(out, "[", s.name.cStr(), "]");
    for (int32_t i = 0; i < s.entries.count; ++i)
        appendLine(out, s.entries.data[i].key.cStr(), "=", s.entries.data[i].value.cStr());
}

bool holdsLineEnd(const RtString& text) {
    return std::strpbrk(text.cStr(), "\r\n") != nullptr;
}

// Why a section name or key would not come back from a saved file as it was
// given, or null when it would. A line end splits the entry; the loader ends
// a section name at a blank or '=' and a key at a blank or '='; a key that
// begins with '[' reads back as a header, one that begins with ';' as a
// comment.
const char* unsafeSection(const RtString& name) {
    if (holdsLineEnd(name)) return "a line end";
    if (std::strpbrk(name.cStr(), " \t=") != nullptr) return "a blank, tab or =";
    return nullptr;
}

const char* unsafeKey(const RtString& key) {
    if (holdsLineEnd(key)) return "a line end";
    if (std::strpbrk(key.cStr(), " \t=") != nullptr) return "a blank, tab or =";
    if (key.cStr()[0] == '[' || key.cStr()[0] == ';') return "a leading [ or ;";
    return nullptr;
}

// One line and the error code; the store does not change.
void refuseEntry(const char* what, const RtString& text, const char* why) {
    std::printf("INI %s refused, it holds %s: %s\n", what, why, text.cStr());
    raiseRuntimeError(ERR_OUT_OF_RANGE);
}

// How much of a refused section or key the line shows, for one of a
// megabyte.
constexpr int SHOWN_NAME_MAX = 40;

// The loader keeps TEXT_LINE_MAX bytes of a line. A saved line of that
// length comes back whole: its "\r\n", or the "\n" alone, falls into the
// next read, a blank line the loader skips. One byte more and the rest of
// the line is read as a line of its own, which may even be an entry.
void refuseLongLine(const char* what, size_t lineLength, const RtString& shown) {
    const char* text = shown.cStr();
    std::printf("INI %s refused, its saved line of %zu bytes is longer than the %d a load reads: %.*s%s\n", what,
                lineLength, static_cast<int>(TEXT_LINE_MAX), SHOWN_NAME_MAX, text,
                std::strlen(text) > static_cast<size_t>(SHOWN_NAME_MAX) ? "..." : "");
    raiseRuntimeError(ERR_OUT_OF_RANGE);
}

}  // namespace

IniStore& iniStore = globalStore.store;

IniStore::~IniStore() { release(); }

void IniStore::release() {
    fileName.destroy();
    fileName.constructEmpty();
    sections.clear();
}

void IniStore::load(const RtString& name) {
    RtText given(name.cStr());
    startLoading();
    fileName.assign(given.get());

    // The archive may hand back a temporary path, which the next lookup
    // deletes: it is read here and never kept.
    RtText path(given.cStr());
    char* buffer = path.get().writableBuffer(256);
    int resolved = resolveArchiveFile(primaryArchive, buffer, buffer);
    path.get().recountLength();
    if (resolved != 1) return;
    readSections(path.cStr());
}

void IniStore::loadFile(const char* path) {
    startLoading();
    readSections(path);
}

void IniStore::startLoading() {
    dirty = 0;
    release();
    sections.firstCapacity = LOADED_SECTIONS_FIRST;
    sections.growBy = LOADED_SECTIONS_STEP;
}

void IniStore::readSections(const char* path) {
    FileChannel file{nullptr, 0, 0};
    if (!file.openForRead(path)) return;
    IniParser parser(sections);
    char line[TEXT_LINE_MAX + 1];
    while (readTextLine(file.file, line).gotLine) parser.line(line);
    parser.flush();
    file.close();
}

bool IniStore::save() {
    if (dirty != 1 || fileName.length == 0) return true;
    std::string text;
    for (int32_t i = 0; i < sections.count; ++i)
        if (sections.data[i].name.size() == 0) appendSectionText(text, sections.data[i]);
    for (int32_t i = 0; i < sections.count; ++i)
        if (sections.data[i].name.size() != 0) appendSectionText(text, sections.data[i]);
    if (writeWholeFileAtomically(fileName.cStr(), reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return true;
    std::printf("can't write to file: %s\n", fileName.cStr());
    raiseRuntimeError(ERR_FILE_ACCESS);
    return false;
}

const RtString* IniStore::findValue(const char* section, const char* key) const {
    int32_t s = findFirst(sections, section);
    if (s < 0) return nullptr;
    const DynArray<IniEntry>& entries = sections.data[s].entries;
    int32_t e = findFirst(entries, key);
    return e >= 0 ? &entries.data[e].value.get() : nullptr;
}

void setUpIniStore() {
    iniStore.release();
    iniStore.dirty = 0;
}

void openIniFile(const RtString& name) {
    if (iniStore.dirty) iniStore.save();
    iniStore.load(name);
}

void getIniValue(RtString& result, const RtString& section, const RtString& key) {
    const RtString* value = iniStore.findValue(section.cStr(), key.cStr());
    if (value != nullptr) {
        result.constructCopy(*value);
    } else {
        result.constructFromCString("NO_DATA");
    }
}

void putIniValue(const RtString& section, const RtString& key, const RtString& value) {
    // What a save could not give back is refused before anything changes.
    if (const char* why = unsafeSection(section)) return refuseEntry("section", section, why);
    if (const char* why = unsafeKey(key)) return refuseEntry("key", key, why);
    if (holdsLineEnd(value)) return refuseEntry("value", value, "a line end");
    // Measured as the writer writes them, each text up to its first NUL. An
    // empty key writes no entry and removes the section, which a load may
    // have made longer than a save writes back: its removal stays allowed.
    const size_t sectionLength = std::strlen(section.cStr());
    if (key.length != 0 && sectionLength > static_cast<size_t>(INI_SECTION_MAX))
        return refuseLongLine("section", sectionLength + 2, section);
    const size_t keyAndValue = std::strlen(key.cStr()) + std::strlen(value.cStr());
    if (key.length != 0 && keyAndValue > static_cast<size_t>(INI_KEY_AND_VALUE_MAX))
        return refuseLongLine("entry", keyAndValue + 1, key);
    DynArray<IniSection>& sections = iniStore.sections;
    int32_t found = findFirst(sections, section.cStr());
    if (key.length == 0) {
        if (found < 0) return;
        sections.removeAt(found);
        iniStore.dirty = 1;
        return;
    }
    IniSection& s = found >= 0 ? sections.data[found]
                               : appendSection(sections, section.cStr(), DynArray<IniEntry>::FIRST_CAPACITY,
                                               DynArray<IniEntry>::GROW_BY);
    iniStore.dirty = 1;
    int32_t entry = findFirst(s.entries, key.cStr());
    if (entry < 0) {
        IniEntry& added = appendSlot(s.entries);
        added.key.get().assign(key);
        added.value.get().assign(value);
    } else if (value.length == 0) {
        s.entries.removeAt(entry);
    } else {
        s.entries.data[entry].value.get().assign(value);
    }
}

void closeIniAtExit() {
    iniStore.save();
    iniStore.release();
}

void saveIniBeforeExec() { iniStore.save(); }
