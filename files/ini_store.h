// INI files: named sections of key/value pairs held in memory. The runtime
// keeps one file at a time in the global iniStore, which the INI commands
// open, query and change; changes are written back when another file is
// opened, before the process hands itself to another program, and at a
// normal exit. Other loaders keep IniStore instances of their own.
#pragma once

#include "files/text_lines.h"
#include "values/dyn_array.h"
#include "values/rt_string.h"

#include <cstdint>
#include <utility>

// The longest section and the longest key and value together that putIniValue
// accepts: their saved lines, "[" section "]" and key "=" value, fill the
// TEXT_LINE_MAX bytes a load reads of a line.
constexpr int32_t INI_SECTION_MAX = TEXT_LINE_MAX - 2;
constexpr int32_t INI_KEY_AND_VALUE_MAX = TEXT_LINE_MAX - 1;

// Entries and sections copy whole, but when their arrays grow they hand
// their texts and entry arrays over: a copy would give every text its own
// new buffer of at least 512 bytes, and every moved section's entry array
// the first capacity of 512 entries.
struct IniEntry {
    IniEntry() = default;
    IniEntry(const IniEntry&) = default;
    IniEntry& operator=(const IniEntry&) = default;
    IniEntry& operator=(IniEntry&& other) noexcept {
        std::swap(key.get(), other.key.get());
        std::swap(value.get(), other.value.get());
        return *this;
    }

    RtText key;
    RtText value;
};

struct IniSection {
    IniSection() = default;
    IniSection(const IniSection&) = default;
    IniSection& operator=(const IniSection&) = default;
    IniSection& operator=(IniSection&& other) noexcept {
        std::swap(name.get(), other.name.get());
        entries.swapWith(other.entries);
        return *this;
    }

    RtText name;
    DynArray<IniEntry> entries;
};

struct IniStore {
    // Empty: no sections, no name, not dirty. Constant, so that the global
    // store is ready before any static set-up runs.
    constexpr IniStore() : sections(), fileName{sharedEmptyBuffer, 0, 0}, dirty(0) {}
    ~IniStore();
    IniStore(const IniStore&) = delete;
    IniStore& operator=(const IniStore&) = delete;

    // Drops what the store holds and reads the file of that name (a real
    // file, else the data archive's entry). The store keeps the name as
    // given, also when the file did not open, so that saving creates it.
    void load(const RtString& name);

    // Drops what the store holds and reads the file at path as it is: no
    // archive lookup, and no name kept, so save writes nothing.
    void loadFile(const char* path);

    // Writes every section back when the store is dirty and named. Sections
    // with the empty name go first, so a load gives back the same entries.
    // Dirty stays as it was. The file is replaced whole or not at all: when
    // it cannot be written, "can't write to file" is printed, ERR_FILE_ACCESS
    // stored, the old file kept, and false returned.
    bool save();

    // Releases the name, every section and entry, and the section array.
    void release();

    // The value of the first entry of that key in the first section of that
    // name (both without regard to case), or null.
    const RtString* findValue(const char* section, const char* key) const;

    DynArray<IniSection> sections;
    RtString fileName;  // the name given to load; saving writes to it
    uint8_t dirty;      // 1 after any change since the last load

private:
    // Empty, not dirty, with the loader's growth for the sections.
    void startLoading();
    // Parses the file at path (read as it is) into sections.
    void readSections(const char* path);
};

// The store of the INI commands.
extern IniStore& iniStore;

// Static set-up: the store empty.
void setUpIniStore();

// Saves iniStore when it is dirty, then loads the named file into it.
void openIniFile(const RtString& name);

// The value, or "NO_DATA", constructed in result.
void getIniValue(RtString& result, const RtString& section, const RtString& key);

// An empty key removes the first section of that name. Otherwise the entry of
// that key is replaced, removed (empty value) or appended (also with an
// empty value), in a section appended when there is none of that name.
// Texts a save could not give back are refused with one line and
// ERR_OUT_OF_RANGE stored, and nothing changes: a CR or LF in any of the
// three; a blank, tab or '=' in the section or key; a key that begins with
// '[' or ';'; a section longer than INI_SECTION_MAX for an entry (removing
// one writes no line), and a key and value longer together than
// INI_KEY_AND_VALUE_MAX. Values are kept as given; a reload skips their
// leading blanks and tabs and drops trailing bytes below 32, and an empty
// one is not read.
void putIniValue(const RtString& section, const RtString& key, const RtString& value);

// Saves iniStore when dirty, then releases it: the exit-time handler.
void closeIniAtExit();

// Saves iniStore when dirty: the hook before the process hands itself to
// another program (safe to run more than once).
void saveIniBeforeExec();
