// Parameter texts, the text helpers and the command table.
#include <gtest/gtest.h>

#include "commands.h"
#include "msgbox.h"
#include "params.h"
#include "textutil.h"

namespace {

// Pairs split on '|' and names are trimmed, while values keep their blanks, so "  Name  = spaced
// value |" gives {"Name", " spaced value "}.
TEST(Parameters, ParseTable) {
    const struct {
        const char* text;
        std::vector<std::pair<std::string, std::string>> want;
    } cases[] = {
        {"SetFocus=True|DocumentName=C:\\work\\Demo.pcb",
         {{"SetFocus", "True"}, {"DocumentName", "C:\\work\\Demo.pcb"}}},
        {"A=1|NoEquals|B=2", {{"A", "1"}, {"B", "2"}}},  // a pair without "=" is dropped
        {"Expr=a=b=c", {{"Expr", "abc"}}},               // a further "=" within a value is dropped
        {"  Name  = spaced value |", {{"Name", " spaced value "}}},
        {"=orphan|X=", {{"X", ""}}},  // an empty name is dropped, an empty value kept
        {"", {}},
        {"|||", {}},
    };
    for (const auto& c : cases) {
        // A fresh list per case keeps pairs from earlier cases out of `got`.
        TParameterList list;
        ParseParameters(list, c.text);
        std::vector<std::pair<std::string, std::string>> got;
        for (const TParameter& p : list) got.emplace_back(p.Name, p.Value);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

// Unlike ParseParameters, GetParameter trims the value, so " Demo.pcb " comes back as "Demo.pcb".
// It matches the name in any case and with blanks around it. A miss sets v to "".
TEST(Parameters, GetParameterByNameInAnyCase) {
    const std::string text = "SetFocus=True|DocumentName= Demo.pcb ";
    std::string v;
    EXPECT_TRUE(GetParameter(text, "setfocus", &v));
    EXPECT_EQ(v, "True");
    EXPECT_TRUE(GetParameter(text, " DOCUMENTNAME ", &v));
    EXPECT_EQ(v, "Demo.pcb");
    EXPECT_FALSE(GetParameter(text, "Missing", &v));
    EXPECT_EQ(v, "");
    // The cache follows the text it was built from.
    EXPECT_TRUE(GetParameter("SetFocus=False", "SetFocus", &v));
    EXPECT_EQ(v, "False");
    EXPECT_TRUE(GetParameter(text, "SetFocus", &v));
    EXPECT_EQ(v, "True");
    EXPECT_FALSE(GetParameter("", "SetFocus", &v));
}

// A value exactly parameterBufferSize characters long is dropped, while one character fewer comes
// back whole.
TEST(Parameters, OverlongTextsAndValues) {
    std::string huge(parameterBufferSize, 'v');
    std::string v;
    // A value that does not fit the value buffer drops its pair, not the others.
    EXPECT_FALSE(GetParameter("Big=" + huge + "|Small=1", "Big", &v));
    EXPECT_TRUE(GetParameter("Big=" + huge + "|Small=1", "Small", &v));
    EXPECT_EQ(v, "1");
    std::string fits(parameterBufferSize - 1, 'w');
    EXPECT_TRUE(GetParameter("F=" + fits, "F", &v));
    EXPECT_EQ(v.size(), fits.size());
}

// Trim also strips control characters such as \x01. SameTextTrimmed ignores case and outer blanks
// but not inner ones. With 1 as the third argument, FileNamesEqual compares only the file-name
// part across '\\' and '/' separators. With 0 it compares whole paths, ignoring case.
TEST(TextUtil, TrimAndFileNames) {
    EXPECT_EQ(Trim("\t\r\n  a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_TRUE(SameTextTrimmed(" setbrimstow ", "SetBrimstow"));
    EXPECT_FALSE(SameTextTrimmed("set brimstow", "SetBrimstow"));
    EXPECT_TRUE(FileNamesEqual("C:\\a\\Demo.PCB", "/b/demo.pcb", 1));
    EXPECT_FALSE(FileNamesEqual("C:\\a\\Demo.PCB", "/b/demo.pcb", 0));
    EXPECT_TRUE(FileNamesEqual("/b/Demo.pcb", "/B/DEMO.PCB", 0));
    EXPECT_TRUE(FileNamesEqual("Demo.pcb", "x/demo.pcb", 1));
}

// The routines are plain functions with no context, so they report through this global, which
// SetUp resets. A runningInside of -1 means `first` never ran.
struct Calls {
    std::vector<std::string> seen;
    int runningInside = -1;
} calls;

// Records CommandsRunning during the call: 1 while the routine runs, and back to 0 after
// LaunchCommand returns.
void first(TServerDocumentForm*, const std::string& p) {
    calls.seen.push_back("first:" + p);
    calls.runningInside = CommandsRunning();
}
void second(TServerDocumentForm*, const std::string& p) { calls.seen.push_back("second:" + p); }
void before(TServerDocumentForm*, const std::string&) { calls.seen.push_back("before"); }
void after(TServerDocumentForm*, const std::string&) { calls.seen.push_back("after"); }

class CommandTableTest : public ::testing::Test {
protected:
    // " Zeta " is registered before "alpha", so the entries' order afterwards comes from
    // SortCommands, not from registration.
    void SetUp() override {
        calls = Calls{};
        CreateCommandTable();
        RegisterCommand(" Zeta ", second);
        RegisterCommand("alpha", first);
        SortCommands();
    }
    void TearDown() override {
        // The hooks are cleared so they do not run in later tests that launch commands.
        SetLaunchHooks(nullptr, nullptr);
        FreeCommandTable();
    }
};

TEST_F(CommandTableTest, NamesAreTrimmedUpperCasedAndSorted) {
    auto& e = CommandTable()->Entries;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, "ALPHA");
    EXPECT_EQ(e[1].first, "ZETA");
}

// LaunchCommand rewrites the caller's string to the trimmed upper-case name. It runs the before
// hook, the routine with its parameter text and then the after hook. An unknown name returns
// false.
TEST_F(CommandTableTest, LaunchRunsTheRoutineWithHooks) {
    SetLaunchHooks(before, after);
    std::string name = "  alpha ";
    EXPECT_TRUE(LaunchCommand(name, nullptr, "P=1"));
    EXPECT_EQ(name, "ALPHA");
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"before", "first:P=1", "after"}));
    EXPECT_EQ(calls.runningInside, 1);
    EXPECT_EQ(CommandsRunning(), 0);
    std::string unknown = "beta";
    EXPECT_FALSE(LaunchCommand(unknown, nullptr, ""));
}

TEST_F(CommandTableTest, EnableModes) {
    const struct {
        int mode;
        const char* name;
        bool result;
        bool alphaEnabled, zetaEnabled;
    } steps[] = {
        {0, "ALPHA", false, true, true},  {2, "", true, false, false},    {3, "ALPHA", true, true, false},
        {3, "alpha", false, true, false},  // searched as passed
        {3, "GAMMA", false, true, false}, {1, "", true, true, true},      {4, "ZETA", true, true, false},
        {5, "ZETA", false, true, false},  {4, "GAMMA", false, true, false},
    };
    auto& e = CommandTable()->Entries;
    for (const auto& s : steps) {
        EXPECT_EQ(EnableCommands(s.mode, s.name), s.result) << s.mode << " " << s.name;
        EXPECT_EQ(e[0].second->Enabled, s.alphaEnabled) << s.mode << " " << s.name;
        EXPECT_EQ(e[1].second->Enabled, s.zetaEnabled) << s.mode << " " << s.name;
    }
    // On an empty table mode 1 still succeeds, while mode 3 fails because there is no entry to
    // name.
    FreeCommandTable();
    CreateCommandTable();
    EXPECT_TRUE(EnableCommands(1, ""));  // an empty table
    EXPECT_FALSE(EnableCommands(3, "ALPHA"));
}

// Lower-case "alpha" still finds the disabled ALPHA. LaunchCommand returns false after one beep of
// type 0, and the routine never runs.
TEST_F(CommandTableTest, DisabledCommandBeepsAndIsNotRun) {
    ScopedDialogs dialogs;
    EnableCommands(4, "ALPHA");
    std::string name = "alpha";
    EXPECT_FALSE(LaunchCommand(name, nullptr, ""));
    EXPECT_EQ(dialogs.beeps, std::vector<UINT>{0});
    EXPECT_TRUE(calls.seen.empty());
}

}  // namespace
