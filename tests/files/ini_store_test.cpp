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

std::string get(const char* section, const char* key) {
    RtText s(section), k(key);
    return takeText([&](RtString& value) { getIniValue(value, s.get(), k.get()); });
}

void put(const std::string& section, const std::string& key, const std::string& value) {
    RtText s(section.c_str()), k(key.c_str()), v(value.c_str());
    putIniValue(s.get(), k.get(), v.get());
}

void open(const char* name) {
    RtText n(name);
    openIniFile(n.get());
}

class IniFiles : public ::testing::Test {
protected:
    void TearDown() override { iniStore.release(); iniStore.dirty = 0; }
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
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loaded(c.file), c.sections);
    }
}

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
    EXPECT_EQ(textOf(readFile("p.ini")),
              "[Video]\r\nwidth=640\r\nwidth2=\r\ndepth=16\r\n[Sound]\r\non=1\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(iniStore.sections.count, 0);

    // The entry with the empty value does not come back.
    open("p.ini");
    EXPECT_EQ(get("video", "width2"), "NO_DATA");
    EXPECT_EQ(get("video", "depth"), "16");
}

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
        runtimeErrorCode = 0;
        testing::internal::CaptureStdout();
        put(c.section, c.key, c.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(runtimeErrorCode, ERR_OUT_OF_RANGE);
    }
    runtimeErrorCode = 0;
    EXPECT_EQ(iniStore.dirty, 0);
    EXPECT_EQ(contents(iniStore), (Sections{{"s", {{"k", "v"}}}}));
}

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
    EXPECT_EQ(textOf(readFile("e.ini")), "[]\r\ntop=t\r\n[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
    open("e.ini");
    EXPECT_EQ(contents(iniStore), (Sections{{"", {{"top", "t"}}}, {"a", {{"k", "1"}}}, {"b", {{"k", "2"}}}}));
}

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
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(iniStore.sections.count, 0);
    EXPECT_STREQ(iniStore.fileName.cStr(), "new.ini");
    iniStore.save();  // not dirty: nothing
    EXPECT_FALSE(fileExists("new.ini"));
    put("s", "k", "v");
    iniStore.save();
    EXPECT_EQ(textOf(readFile("new.ini")), "[s]\r\nk=v\r\n");
    EXPECT_EQ(iniStore.dirty, 1);
}

TEST_F(IniFiles, AnUnwritableFileIsReported) {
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
    EXPECT_EQ(store.fileName.length, 0u);
    EXPECT_EQ(store.dirty, 0);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(textOf(readFile("real.ini")), text);

    quietly([&] {
        store.loadFile("packed.ini");
        return 0;
    });
    EXPECT_EQ(store.sections.count, 0);
    EXPECT_STREQ(primaryArchive->temporaryPath, "");  // nothing was unpacked
}

}  // namespace
