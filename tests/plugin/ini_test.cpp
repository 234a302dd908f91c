// Profile strings: matching, rewriting that keeps other lines, refused
// texts, and the settings directory for bare names.
#include <gtest/gtest.h>

#include "ini.h"
#include "testfiles.h"

namespace {

// Tests the profile-string reader and writer: section and key names match in any case and with
// surrounding spaces, values are trimmed and unquoted, writes replace, add or delete keys and
// whole sections while every other line survives, names and values with line breaks or separators
// are refused without touching the file, and bare file names resolve into the settings directory.
// read() fetches one value through a 256-byte buffer, with "?" as the default so a missing key
// shows up.
std::string read(const char* section, const char* key, const std::string& file, const char* def = "?") {
    char buf[256];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

TEST(Ini, ReadsSectionsAndKeysInAnyCase) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    // Mixes CRLF and bare LF breaks, a comment line, a padded section name and a quoted value.
    writeFile(f, "; comment\r\n[Other]\r\nKey=other\r\n[ brimstow ]\r\n  Key = some value  \r\nQuoted=\"q v\"\nEmpty=\n");
    EXPECT_EQ(read("BRIMSTOW", "key", f), "some value");
    EXPECT_EQ(read("Other", "KEY", f), "other");
    EXPECT_EQ(read("Brimstow", "Quoted", f), "q v");
    EXPECT_EQ(read("Brimstow", "Empty", f), "");
    EXPECT_EQ(read("Brimstow", "Missing", f), "?");
    EXPECT_EQ(read("Nowhere", "Key", f), "?");
    EXPECT_EQ(read("Brimstow", "Key", dir.file("missing.ini")), "?");
    char small[5];
    // A 5-byte buffer holds four characters and the terminator; the call returns the 4 characters
    // copied.
    EXPECT_EQ(GetPrivateProfileString("Brimstow", "Key", "", small, sizeof small, f.c_str()), 4u);
    EXPECT_STREQ(small, "some");
}

TEST(Ini, WritesKeepEveryOtherLine) {
    TempDir dir;
    std::string f = dir.file("b.ini");
    writeFile(f, "; top comment\n[Brimstow]\nA=1\n; inner\nB=2\n\n[Other]\nC=3\n");
    EXPECT_TRUE(WritePrivateProfileString("brimstow", "a", "10", f.c_str()));   // replaced in place
    EXPECT_TRUE(WritePrivateProfileString("Brimstow", "New", "x", f.c_str()));  // after the section's last line
    EXPECT_TRUE(WritePrivateProfileString("Other", "C", nullptr, f.c_str()));   // removed
    EXPECT_TRUE(WritePrivateProfileString("Third", "D", "4", f.c_str()));       // a new section
    // The whole file is rewritten with CRLF breaks; the emptied [Other] section keeps its header,
    // and the new [Third] section follows a blank line.
    EXPECT_EQ(readFile(f),
              "; top comment\r\n[Brimstow]\r\na=10\r\n; inner\r\nB=2\r\nNew=x\r\n\r\n[Other]\r\n\r\n[Third]\r\nD=4\r\n");
    // Dropping the section also drops the blank line that followed it.
    EXPECT_TRUE(WritePrivateProfileString("Brimstow", nullptr, nullptr, f.c_str()));  // the whole section
    EXPECT_EQ(readFile(f), "; top comment\r\n[Other]\r\n\r\n[Third]\r\nD=4\r\n");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "b.ini");  // no temporary file left
}

TEST(Ini, RefusesLineBreaksAndBrokenNames) {
    TempDir dir;
    std::string f = dir.file("c.ini");
    writeFile(f, "[S]\nK=v\n");
    const struct {
        const char *section, *key, *value;
    } bad[] = {
        {"S", "K", "two\nlines"}, {"S", "K", "cr\r"}, {"S", "K\n", "v"}, {"S\r\n[X]", "K", "v"},
        {"S", "K=J", "v"},        {"S]", "K", "v"},   {"S", "  ", "v"},  {"", "K", "v"},
    };
    // Each entry holds a line break, an '=' or ']' in a name, or a blank name.
    for (const auto& b : bad) EXPECT_FALSE(WritePrivateProfileString(b.section, b.key, b.value, f.c_str())) << b.key;
    EXPECT_EQ(readFile(f), "[S]\nK=v\n");  // untouched
    // A folder that cannot be made: a file stands in its way.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", (f + "/x.ini").c_str()));
}

TEST(Ini, BareNamesLieInTheSettingsDirectory) {
    TempDir dir;
    std::string kept = GetIniDirectory();
    SetIniDirectory(dir.path() + "/settings");
    EXPECT_EQ(IniFilePath("Hubrik98.ini"), dir.path() + "/settings/Hubrik98.ini");
    EXPECT_EQ(IniFilePath("/x/y.ini"), "/x/y.ini");
    // A bare name goes into the settings directory, which does not exist yet and is created by the
    // write.
    EXPECT_TRUE(WritePrivateProfileString("Brimstow", "K", "v", "Hubrik98.ini"));  // the folder is made
    EXPECT_EQ(readFile(dir.path() + "/settings/Hubrik98.ini"), "[Brimstow]\r\nK=v\r\n");
    EXPECT_EQ(read("brimstow", "k", "Hubrik98.ini"), "v");
    SetIniDirectory(kept);
}

}  // namespace
