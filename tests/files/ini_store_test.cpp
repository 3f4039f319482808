/*
 * Tests the INI store. A load parses lines into sections of key/value entries kept in file order.
 * Lookups through getIniValue ignore case, search only the first section of a name, and give
 * "NO_DATA" on no match. putIniValue replaces, appends, or (with an empty value) removes, and
 * marks the store dirty; a save writes CRLF lines. Puts whose text a later load could not read
 * back are refused with a printed line and ERR_OUT_OF_RANGE. Most tests use the shared iniStore,
 * which TearDown empties and marks clean so the next test starts fresh.
 */
#include "files/ini_store.h"

#include "runtime/errors.h"
#include "tests/files/file_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

// Copied into plain vectors so EXPECT_EQ compares names, values, order and duplicate sections at
// once.
Sections contents(const IniStore& store) {
    Sections out;
    for (int32_t i = 0; i < store.sections.count; ++i) {
        const IniSection& s = store.sections.data[i];
        Entries entries;
        for (int32_t j = 0; j < s.entries.count; ++j)
            entries.emplace_back(s.entries.data[j].key.cStr(), s.entries.data[j].value.cStr());
        out.emplace_back(s.name.cStr(), entries);
    }
    return out;
}

// getIniValue writes into an RtString, and takeText hands it back as a std::string.
std::string get(const char* section, const char* key) {
    RtText s(section), k(key);
    return takeText([&](RtString& value) { getIniValue(value, s.get(), k.get()); });
}

void put(const std::string& section, const std::string& key, const std::string& value) {
    RtText s(section.c_str()), k(key.c_str()), v(value.c_str());
    putIniValue(s.get(), k.get(), v.get());
}

// The put is refused with that line and ERR_OUT_OF_RANGE.
void expectRefused(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& line) {
    // Cleared first so the check sees only the code this put sets.
    runtimeErrorCode = 0;
    testing::internal::CaptureStdout();
    put(section, key, value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(runtimeErrorCode, ERR_OUT_OF_RANGE);
}

void open(const char* name) {
    RtText n(name);
    openIniFile(n.get());
}

class IniFiles : public ::testing::Test {
protected:
    // Releasing and clearing dirty keeps one test's entries and unsaved changes from reaching the
    // next.
    void TearDown() override { iniStore.release(); iniStore.dirty = 0; }
    // Parses into a local store rather than iniStore, so only the line rules are tested and no
    // file name or dirty state is involved.
    Sections loaded(const std::string& text) {
        writeFile("in.ini", text);
        IniStore store;
        RtText name("in.ini");
        store.load(name.get());
        return contents(store);
    }
    ScratchFolder folder;
};

struct ParseCase {
    const char* what;
    std::string file;
    Sections sections;
};

TEST_F(IniFiles, LoadingFollowsTheLineRules) {
    const std::string long64 = "k=" + std::string(60, 'v') + "\r\n";  // 64 bytes
    const std::vector<ParseCase> cases = {
        {"odd spacing, comment and empty value",
         " [ Video ] \r\nwidth = 320 \r\n;x=1\r\nheight=\r\n", {{"Video", {{"width", "320 "}}}}},
        {"header with text after its bracket", "[a]b\nk=v\n", {{"a]b", {{"k", "v"}}}}},
        {"duplicate sections stay apart", "[s]\na=1\n[S]\na=2\n", {{"s", {{"a", "1"}}}, {"S", {{"a", "2"}}}}},
        {"a header without entries leaves no section", "[empty]\n[full]\nk=v\n", {{"full", {{"k", "v"}}}}},
        {"entries before any header", "k=v\n[x]\ny=z\n", {{"", {{"k", "v"}}}, {"x", {{"y", "z"}}}}},
        {"[] keeps the preceding name", "[x]\na=1\n[]\nb=2\n", {{"x", {{"a", "1"}}}, {"x", {{"b", "2"}}}}},
        {"a lone [ too", "[x]\na=1\n[\nb=2\n", {{"x", {{"a", "1"}}}, {"x", {{"b", "2"}}}}},
        {"name ends at a blank or =", "[na me]\n[a=b]\nk=v\n", {{"a", {{"k", "v"}}}}},
        {"value keeps = and ; and trailing blanks", "[s]\nk = a=b;c  \t\r\n", {{"s", {{"k", "a=b;c  "}}}}},
        {"empty key", "[s]\n= v\n", {{"s", {{"", "v"}}}}},
        {"key ended by a blank needs an =", "[s]\nkey value\nkey\nk\t=\tv\n", {{"s", {{"k", "v"}}}}},
        {"blank lines and indented comments", "\n   \n\t;c=1\n[s]\n  k=v\n", {{"s", {{"k", "v"}}}}},
        {"last line without line end", "[s]\nk=v", {{"s", {{"k", "v"}}}}},
        {"last line at a chunk boundary", "[s]\r\n" + long64, {{"s", {{"k", std::string(60, 'v')}}}}},
        {"duplicate keys are both kept", "[s]\nk=1\nK=2\n", {{"s", {{"k", "1"}, {"K", "2"}}}}},
        {"nothing but comments", ";a\n;b=c\n", {}},
    };
    // For example, "width = 320 " gives key "width" and value "320 ": blanks after the = are
    // skipped and trailing blanks kept, but a trailing tab before the CR is dropped.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loaded(c.file), c.sections);
    }
}

// [hollow] has no entries, so it is never stored. "b" sits in the second s section, which lookups
// skip. Lookups leave dirty at 0.
TEST_F(IniFiles, LookupsIgnoreCaseAndSeeOnlyTheFirstSection) {
    writeFile("q.ini", "[ Video ]\r\nwidth = 320 \r\n[s]\na=1\n[S]\na=2\nb=3\n[hollow]\n");
    open("q.ini");
    EXPECT_EQ(get("video", "WIDTH"), "320 ");
    EXPECT_EQ(get("S", "A"), "1");
    EXPECT_EQ(get("s", "b"), "NO_DATA");
    EXPECT_EQ(get("hollow", "x"), "NO_DATA");
    EXPECT_EQ(get("nothing", "a"), "NO_DATA");
    EXPECT_EQ(iniStore.dirty, 0);
}

TEST_F(IniFiles, PutReplacesRemovesAndAppendsAndSavesTheExactBytes) {
    writeFile("p.ini", "[Video]\r\nwidth=320\r\nheight=240\r\ndepth=16\r\n[Sound]\r\non=1\r\n[Gone]\r\nx=1\r\n");
    open("p.ini");
    put("video", "WIDTH", "640");   // replaced under the name the file has
    put("Video", "width2", "");     // added with an empty value
    EXPECT_EQ(get("video", "width2"), "");
    put("Video", "height", "");     // removed: the last entry takes its place
    put("New", "k", "v");           // a new section at the end
    put("gone", "", "ignored");     // the whole section goes
    put("missing", "", "");         // nothing to remove
    EXPECT_EQ(iniStore.dirty, 1);
    closeIniAtExit();
    // The order width, width2, depth comes from the removal: width2, last at that point, moved
    // into height's slot. [Gone] is missing because of the empty-key put.
    EXPECT_EQ(textOf(readFile("p.ini")),
              "[Video]\r\nwidth=640\r\nwidth2=\r\ndepth=16\r\n[Sound]\r\non=1\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(iniStore.sections.count, 0);

    // The entry with the empty value does not come back.
    open("p.ini");
    // The saved "width2=" line loads as nothing, just as "height=" does in the parse cases.
    EXPECT_EQ(get("video", "width2"), "NO_DATA");
    EXPECT_EQ(get("video", "depth"), "16");
}

// Each refused text could not survive a save and load. A line end would split the line, a blank,
// tab or = would end a name early, and a leading [ or ; would read back as a header or a comment.
// The "s\n" row with an empty key shows that the check runs even before a removal.
TEST_F(IniFiles, PutsThatASaveCouldNotGiveBackAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"s", "k", "a\r\nb=c", "INI value refused, it holds a line end: a\r\nb=c\n"},
        {"s\n", "k", "x", "INI section refused, it holds a line end: s\n\n"},
        {"s", "k\rx", "y", "INI key refused, it holds a line end: k\rx\n"},
        {"s\n", "", "", "INI section refused, it holds a line end: s\n\n"},
        {"two words", "k", "v", "INI section refused, it holds a blank, tab or =: two words\n"},
        {"tab\t", "k", "v", "INI section refused, it holds a blank, tab or =: tab\t\n"},
        {"a=b", "k", "v", "INI section refused, it holds a blank, tab or =: a=b\n"},
        {"s", "[t]", "v", "INI key refused, it holds a leading [ or ;: [t]\n"},
        {"s", ";k", "v", "INI key refused, it holds a leading [ or ;: ;k\n"},
        {"s", "k k", "v", "INI key refused, it holds a blank, tab or =: k k\n"},
        {"s", " k", "v", "INI key refused, it holds a blank, tab or =:  k\n"},
        {"s", "k\t", "v", "INI key refused, it holds a blank, tab or =: k\t\n"},
        {"s", "k=x", "v", "INI key refused, it holds a blank, tab or =: k=x\n"},
    };
    writeFile("r.ini", "[s]\nk=v\n");
    open("r.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        expectRefused(c.section, c.key, c.value, c.line);
    }
    // Reset so this test's last refusal does not leak into TearDown or later tests.
    runtimeErrorCode = 0;
    EXPECT_EQ(iniStore.dirty, 0);
    EXPECT_EQ(contents(iniStore), (Sections{{"s", {{"k", "v"}}}}));
}

// A text of n bytes that ends in end, so that a cut shows.
std::string filled(size_t n, char fill, char end) {
    std::string text(n, fill);
    if (n != 0) text.back() = end;
    return text;
}

// What the line of a refused over-long section or entry shows: its saved
// line's length and the first 40 bytes of the section or key.
std::string longLineRefusal(const char* what, size_t lineLength, const std::string& shown) {
    // The reported length counts two bytes beyond the text, without the CRLF: the brackets of a
    // header, or the = and value of an entry. For example, a 1023-byte section gives 1025. Only
    // the first 40 bytes are shown, followed by "..." when cut.
    return std::string("INI ") + what + " refused, its saved line of " + std::to_string(lineLength) +
           " bytes is longer than the 1024 a load reads: " + shown.substr(0, 40) +
           (shown.size() > 40 ? "..." : "") + "\n";
}

TEST_F(IniFiles, TheLongestAcceptedLinesComeBackWholeAndOneByteMoreIsRefused) {
    // 1022 is the 1024 bytes a load reads less the two brackets; 1023 is those bytes less the =.
    const size_t sectionMost = INI_SECTION_MAX;
    const size_t keyAndValueMost = INI_KEY_AND_VALUE_MAX;
    ASSERT_EQ(sectionMost, 1022u);
    ASSERT_EQ(keyAndValueMost, 1023u);

    // Each saved line fills the 1024 bytes a load reads, or the line with
    // its CR does: the line end then falls into the next read. A value that
    // went on past the read would bring its rest back as an entry of its
    // own ("x=y"), and a section ending in ']' would lose that byte.
    const Sections accepted = {
        {filled(sectionMost, 's', 'e'), {{"k", "v"}}},
        {filled(sectionMost, 't', ']'), {{"k", "v"}}},
        {filled(sectionMost - 1, 'u', 'e'), {{"k", "v"}}},
        {"keys", {{filled(keyAndValueMost - 1, 'k', 'K'), "v"}, {filled(keyAndValueMost - 2, 'j', 'J'), "w"}}},
        {"values",
         {{"k", filled(keyAndValueMost - 1, 'v', 'V')},
          {"kk", filled(keyAndValueMost - 3, 'w', 'W')},
          {filled(500, 'm', 'M'), filled(keyAndValueMost - 500, 'n', 'N')},
          {"x", std::string(keyAndValueMost - 4, '=') + "x=y"}}},
    };
    RtText name("long.ini");
    openIniFile(name.get());
    runtimeErrorCode = 0;
    // Captured to prove that no accepted put prints a refusal.
    testing::internal::CaptureStdout();
    for (const auto& section : accepted)
        for (const auto& entry : section.second) put(section.first, entry.first, entry.second);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(runtimeErrorCode, 0);
    // Saved and reloaded directly, so the comparison sees exactly what a load reads back from the
    // saved lines.
    ASSERT_TRUE(iniStore.save());
    iniStore.release();
    openIniFile(name.get());
    EXPECT_EQ(contents(iniStore), accepted);

    struct Case {
        const char* what;
        std::string section;
        std::string key;
        std::string value;
        std::string line;
    };
    const std::string longSection = filled(sectionMost + 1, 's', 'e');
    const std::string longKey = filled(keyAndValueMost, 'k', 'K');
    const std::string reported = filled(1100, 'r', 'R');
    // "key and value by one" adds up as 500 + 1 + 524 = 1025. The 70000 and 1 MB rows check the
    // length arithmetic far beyond the limit.
    const Case refused[] = {
        {"section by one", longSection, "k", "v", longLineRefusal("section", 1025, longSection)},
        {"section of 1100", reported, "k", "v", longLineRefusal("section", 1102, reported)},
        {"key by one", "keys", longKey, "v", longLineRefusal("entry", 1025, longKey)},
        {"key of 1100", "keys", reported, "v", longLineRefusal("entry", 1102, reported)},
        {"value by one", "values", "k", filled(keyAndValueMost, 'v', 'V'), longLineRefusal("entry", 1025, "k")},
        {"key and value by one", "values", filled(500, 'm', 'M'), filled(keyAndValueMost - 499, 'n', 'N'),
         longLineRefusal("entry", 1025, filled(500, 'm', 'M'))},
        {"value of 1100", "values", "k", reported, longLineRefusal("entry", 1102, "k")},
        {"value of 70000", "values", "k", filled(70000, 'v', 'V'), longLineRefusal("entry", 70002, "k")},
        {"value of 1 MB", "new", "k", filled(1u << 20, 'v', 'V'), longLineRefusal("entry", (1u << 20) + 2, "k")},
    };
    // The reopen left dirty at 0, and every refusal must leave both it and the contents untouched.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        expectRefused(c.section, c.key, c.value, c.line);
        EXPECT_EQ(iniStore.dirty, 0);
        EXPECT_EQ(contents(iniStore), accepted);
    }
    runtimeErrorCode = 0;
}

// A header line longer than a load reads leaves a section named by all the
// bytes read after its '['; no entry can be put into it, but it can be
// removed, which writes no line.
TEST_F(IniFiles, ASectionLoadedLongerThanASaveWritesCanStillBeRemoved) {
    // One byte more than a save allows, yet a load takes it as it stands.
    const std::string name(INI_SECTION_MAX + 1, 'h');
    writeFile("header.ini", "[" + name + "]\r\nk=v\r\n[short]\r\nk=v\r\n");
    RtText file("header.ini");
    openIniFile(file.get());
    ASSERT_EQ(contents(iniStore).size(), 2u);
    ASSERT_EQ(contents(iniStore)[0].first, name);
    expectRefused(name, "k", "w", longLineRefusal("section", name.size() + 2, name));
    runtimeErrorCode = 0;
    testing::internal::CaptureStdout();
    // An empty key with an empty value removes the whole section. It is not refused, because
    // removing writes no line for the long name.
    put(name, "", "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(runtimeErrorCode, 0);
    EXPECT_EQ(iniStore.dirty, 1);
    EXPECT_EQ(contents(iniStore), (Sections{{"short", {{"k", "v"}}}}));
}

// readBack shows what the reader makes of a value. Leading blanks and tabs go, a trailing tab and
// control byte go while trailing spaces stay, and an empty value never returns. Brackets and ;
// away from a name's start come back unchanged.
TEST_F(IniFiles, AcceptedEntriesComeBackFromASaveAsTheReaderReadsThem) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* readBack;
    };
    const Case cases[] = {
        {"a]b", "x[", "kept", "kept"},
        {"[open", "k;", "v;=w", "v;=w"},
        {"s", "lead", " \t value", "value"},
        {"s", "trail", "value  ", "value  "},
        {"s", "control", "value\t\x01", "value"},
        {"s", "empty", "", "NO_DATA"},
        {"", "top", "t", "t"},
    };
    RtText name("round.ini");
    openIniFile(name.get());
    for (const Case& c : cases) put(c.section, c.key, c.value);
    ASSERT_TRUE(iniStore.save());
    iniStore.release();
    openIniFile(name.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(get(c.section, c.key), c.readBack);
    }
}

TEST_F(IniFiles, EmptyNamedSectionsAreSavedFirstAndComeBackAlike) {
    writeFile("e.ini", "[a]\nk=1\n");
    open("e.ini");
    put("", "top", "t");
    put("b", "k", "2");
    closeIniAtExit();
    // The empty-named section is saved first as "[]" although it was put after [a]. At the start
    // of a file "[]" has no preceding name, so it loads as "".
    EXPECT_EQ(textOf(readFile("e.ini")), "[]\r\ntop=t\r\n[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
    open("e.ini");
    EXPECT_EQ(contents(iniStore), (Sections{{"", {{"top", "t"}}}, {"a", {{"k", "1"}}}, {"b", {{"k", "2"}}}}));
}

// Opening another file writes the current one back only when a put changed it, and the rewrite
// uses the store's own CRLF form.
TEST_F(IniFiles, OpeningAnotherFileSavesOnlyAChangedStore) {
    writeFile("one.ini", "[s]\nk = v\n");
    writeFile("two.ini", "[t]\nk=w\n");
    open("one.ini");
    open("two.ini");
    // Unchanged: the first file keeps its own spelling.
    EXPECT_EQ(textOf(readFile("one.ini")), "[s]\nk = v\n");
    put("t", "k", "changed");
    open("one.ini");
    EXPECT_EQ(textOf(readFile("two.ini")), "[t]\r\nk=changed\r\n");
    EXPECT_EQ(get("s", "k"), "v");
}

TEST_F(IniFiles, AMissingFileGivesAnEmptyStoreThatSavingCreates) {
    testing::internal::CaptureStdout();
    open("new.ini");
    // Opening a missing file prints output, which is captured and discarded here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(iniStore.sections.count, 0);
    EXPECT_STREQ(iniStore.fileName.cStr(), "new.ini");
    iniStore.save();  // not dirty: nothing
    EXPECT_FALSE(fileExists("new.ini"));
    put("s", "k", "v");
    iniStore.save();
    EXPECT_EQ(textOf(readFile("new.ini")), "[s]\r\nk=v\r\n");
    // A save does not clear dirty.
    EXPECT_EQ(iniStore.dirty, 1);
}

TEST_F(IniFiles, AnUnwritableFileIsReported) {
    // A folder with the file's name makes the write fail. The value stays in memory and can still
    // be looked up.
    makeFolder("folder.ini");
    testing::internal::CaptureStdout();
    open("folder.ini");
    put("s", "k", "v");
    runtimeErrorCode = 0;
    EXPECT_FALSE(iniStore.save());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("can't write to file: folder.ini\n"), std::string::npos) << log;
    EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
    runtimeErrorCode = 0;
    EXPECT_EQ(get("s", "k"), "v");
}

TEST_F(IniFiles, AFileFromTheArchiveIsSavedUnderTheGivenName) {
    PrimaryArchive archive({{"cfg.ini", literalBlock("[s]\r\nk=packed\r\n")}});
    testing::internal::CaptureStdout();
    open("cfg.ini");
    EXPECT_EQ(get("s", "k"), "packed");
    // The change must be saved to cfg.ini in the working folder, the name that was opened.
    put("s", "k", "mine");
    // The next lookup deletes the unpacked copy; the change must not go there.
    open("other.ini");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(textOf(readFile("cfg.ini")), "[s]\r\nk=mine\r\n");
}

TEST_F(IniFiles, LoadFileReadsThePathAsItIsAndNamesNothing) {
    const std::string text = "[s]\r\nk = v\r\n[t]\nx=1\n";
    writeFile("real.ini", text);
    // An archive entry of the same name must not be consulted: a plain
    // file that is not there gives an empty store.
    PrimaryArchive archive({{"packed.ini", literalBlock("[s]\r\nk=packed\r\n")}});
    IniStore store;
    store.loadFile("real.ini");
    EXPECT_EQ(contents(store), loaded(text));
    // loadFile records no file name and leaves the store clean, so the save writes nothing and
    // real.ini keeps its original spelling.
    EXPECT_EQ(store.fileName.length, 0u);
    EXPECT_EQ(store.dirty, 0);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(textOf(readFile("real.ini")), text);

    quietly([&] {
        store.loadFile("packed.ini");
        return 0;
    });
    // An archive entry is not found through loadFile, and an empty temporaryPath shows that
    // nothing was unpacked.
    EXPECT_EQ(store.sections.count, 0);
    EXPECT_STREQ(primaryArchive->temporaryPath, "");  // nothing was unpacked
}

}  // namespace
