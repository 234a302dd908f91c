// The shared pass frame seen from a caller: the test pass library is loaded
// as a driver would load it and called through its exported entry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cursor.h"
#include "passlibrary.h"
#include "window.h"
#include "testfiles.h"

namespace fs = std::filesystem;
using Entry = int (*)(HWND, HWND, int, char**);
using Lines = std::vector<std::string>;

// Fixture that drives the test pass library through its exported entry; `list` and `status` are
// the windows each call passes in, and every test reads its results back from them.
class PassFrame : public PassLibraryTest {
protected:
    // Each test starts from a freshly loaded library, so state a call leaves behind is only seen
    // by later calls in the same test.
    void SetUp() override { load(TESTPASS_PATH, "VorntProc", "vorn-shell"); }

    // Calls the entry with a full vector: kind picks the pass's message forms.
    int call(const std::string& script, const std::string& options = "", const std::string& kind = "A",
             const std::string& jobId = "123456", int argc = 8) {
        // The source slot names x.pld in the test directory, which is why q-form messages below
        // begin with "x.pld(line)".
        std::string src = (dir / "x.pld").string();
        // Nine slots, but argc defaults to 8, so the trailing empty string lies past argc and only
        // the null pointer pushed after it ends the vector.
        std::vector<std::string> slots = {"VORNT", dir.string() + "/", "lib", jobId, kind, src, options, script, ""};
        std::vector<char*> argv;
        // The strings are non-const locals that outlive the call, so data() gives the writable
        // char* the entry's signature takes.
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        return entry(list, status, argc, argv.data());
    }

    // Returns the message ids posted to the status window in order, and checks that each one
    // carries wParam 1 and lParam 0.
    std::vector<UINT> notifications() {
        std::vector<UINT> out;
        for (const MSG& m : RecordedMessages(status)) {
            EXPECT_EQ(m.wParam, 1u);
            EXPECT_EQ(m.lParam, 0);
            out.push_back(m.message);
        }
        return out;
    }
};

// With argc 2 the entry returns 1 before running the script, so neither window gets anything.
TEST_F(PassFrame, FewerThanThreeArgumentsFailsSilently) {
    EXPECT_EQ(call("p:hello\\n;e:1:x", "", "A", "1", 2), 1);
    EXPECT_TRUE(ListBoxLines(list).empty());
    EXPECT_TRUE(RecordedMessages(status).empty());
}

// A fatal error must put back the cursor that was set before the call. The empty call that follows
// returns 0, showing the fatal state does not carry into the next call.
TEST_F(PassFrame, FatalErrorReturnsOneAndRestoresTheCursor) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_EQ(call("f:3"), 1);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(ListBoxLines(list), Lines{"[0003va] too many errors"});
    EXPECT_TRUE(notifications().empty()) << "pass A prints a fatal message without notifying";
    EXPECT_EQ(call(""), 0);
    EXPECT_EQ(GetCursor(), arrow);
}

// f:-1 is a fatal error with no code: nothing is printed, and the temporary made from job id 42 by
// the t: step is gone afterwards.
TEST_F(PassFrame, FatalWithoutCodePrintsNothingAndRemovesTheFiles) {
    EXPECT_EQ(call("t:VAXXXXXX;f:-1", "", "A", "42"), 1);
    EXPECT_TRUE(ListBoxLines(list).empty());
    EXPECT_FALSE(fs::exists("VA02XXXX"));
}

// The second call's error makes it return 1, and the third returns 0 again. The pending "abc" from
// the first call does not reach the list.
TEST_F(PassFrame, SecondCallStartsFromTheResetState) {
    EXPECT_EQ(call("p:abc"), 0);
    EXPECT_EQ(call("p:def\\n;e:1:x"), 1);
    EXPECT_EQ(call("p:ghi\\n"), 0) << "the error count of the last call is gone";
    EXPECT_EQ(ListBoxLines(list), (Lines{"def", "[0001va] first message x", "ghi"}));
}

// Option v on the first call switches output to stdout, and the second call, given no options,
// still prints there; the list stays empty.
TEST_F(PassFrame, StandardStreamModeSurvivesLaterCalls) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(call("p:one", "v"), 0);
    EXPECT_EQ(call("p:x;o:two\\n"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "one\nxtwo\n") << "one character is written as it is, a longer text as a line";
    EXPECT_TRUE(ListBoxLines(list).empty());
}

// Each case clears the list first. An unfinished tail ("c", "pending") is never added, and the
// selection is the index of the last line added, or -1 when none was.
TEST_F(PassFrame, OutputLayerJoinsAndSplitsLines) {
    struct Case {
        std::string script;
        Lines lines;
        int selection;
    } cases[] = {
        {"p:abc;p:def\\n", {"abcdef"}, 0},
        {"p:a\\nb\\nc", {"a", "b"}, 1},
        {"p:\\n", {""}, 0},
        {"p:pending", {}, -1},
        {"o:to the list\\n", {"to the list"}, 0},
    };
    for (const Case& c : cases) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(call(c.script), 0);
        EXPECT_EQ(ListBoxLines(list), c.lines) << c.script;
        EXPECT_EQ(ListBoxSelection(list), c.selection) << c.script;
    }
}

// Two 450-character writes give 900 characters of pending text. They come out as lines of at most
// 299 characters that join back to all 900, so nothing is lost. One 600-character write yields a
// single 299-character line.
TEST_F(PassFrame, LongPendingTextIsKeptNotOverrun) {
    std::string text(450, 'x');
    EXPECT_EQ(call("p:" + text + ";p:" + text + "\\n"), 0);
    std::string joined;
    for (auto& l : ListBoxLines(list)) {
        EXPECT_LE(l.size(), 299u);
        joined += l;
    }
    EXPECT_EQ(joined, std::string(900, 'x')) << "a full pending line is added as a line of its own";
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(call("p:" + std::string(600, 'y') + "\\n"), 0);
    EXPECT_EQ(ListBoxLines(list), Lines{std::string(299, 'y')}) << "a write is cut to the 499-character buffer";
}

// The kind slot picks the pass and so the suffix inside the brackets (va, vb, vm, vc, sa). Option
// q switches to the "file(line) : Error/Warning" form, whose spacing differs by pass.
TEST_F(PassFrame, MessageFormsPerPass) {
    struct Case {
        std::string kind, script, options, line;
    } cases[] = {
        {"A", "e:1:x.pld", "", "[0001va] first message x.pld"},
        {"A", "n:7;e:1:x.pld", "q", "x.pld(7) : Error [0001va] :first message x.pld"},
        {"A", "e:1005:oops", "", "[1005va] program error:  oops"},
        {"A", "w:2:y", "", "[0002va] Please note: second message y"},
        {"A", "s:1:name.ext", "", "[0001va] first message name.ext"},
        {"B", "w:2:y", "", "[0002vb] Please note: second message y"},
        {"B", "n:4;w:2:y", "q", "x.pld(4) : Warning [0002vb] : second message  y"},
        {"B", "s:1:name. blank", "", "[0001vb] first message name"},
        {"M", "n:9;e:1:z", "", "[0001vm] line(9), first message z"},
        {"M", "w:2:y", "", "[0002vm] Please note: second message y"},
        {"M", "n:4;w:2:y", "q", "x.pld(4) : Warning [0002vm] :second message y"},
        {"C", "n:9;w:2:z", "", "[0002vc] line(9), Please note: second message z"},
        {"S", "s:1:ab.cd", "", "[0001sa] first message abcd"},
    };
    for (const Case& c : cases) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        call(c.script, c.options, c.kind);
        EXPECT_EQ(ListBoxLines(list), Lines{c.line}) << c.kind << " " << c.script;
    }
}

// Every letter a pass knows is lower-case: the upper-case letters the scan
// reaches are skipped and named on the output in one note, those a letter
// before consumed (k, z) are not.
TEST_F(PassFrame, UpperCaseOptionLettersAreNamed) {
    // The two blanks before the letters are part of the expected text.
    const std::string note = "Please note: option letters are lower-case; skipped:  ";
    struct Case {
        std::string options;
        Lines lines;
    } cases[] = {
        {"lq", {}},
        {"LJA", {note + "LJA"}},
        {"kLzQXl", {note + "X"}},
        {"aBk", {note + "B"}},
    };
    // In "kLzQXl", k consumes L and z consumes Q, so only X is named; "lq" has no upper-case
    // letter and prints nothing.
    for (const Case& c : cases) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(call("", c.options, "B"), 0) << c.options;
        EXPECT_EQ(ListBoxLines(list), c.lines) << c.options;
    }
}

// With options q and l the list gets the q form, while the listing file named by L: keeps the
// bracketed form.
TEST_F(PassFrame, QFormGoesToTheOutputOnlyAndTheListingKeepsBrackets) {
    fs::path lst = dir / "x.lst";
    EXPECT_EQ(call("L:" + lst.string() + ";n:3;e:1:x.pld", "ql"), 1);
    EXPECT_EQ(ListBoxLines(list), Lines{"x.pld(3) : Error [0001va] :first message x.pld"});
    EXPECT_EQ(readFile(lst), "[0001va] first message x.pld\r\n") << "text files end lines with CR LF";
}

// Immediate and queued errors (e, Q) post 104, warnings (w, W) post 105, in script order. The
// second call shows a warning alone still returns 0.
TEST_F(PassFrame, ErrorsAndWarningsNotifyTheStatusWindow) {
    EXPECT_EQ(call("e:1:a;w:2:b;Q:1:c;W:2:d;F"), 1);
    EXPECT_EQ(notifications(), (std::vector<UINT>{104, 105, 104, 105}));
    ClearRecordedMessages(status);
    EXPECT_EQ(call("w:2:b"), 0) << "warnings are not counted";
}

// The caret line is printed first, then the queued messages in the order they were queued.
TEST_F(PassFrame, QueuedMessagesPrintAfterTheirCaretLine) {
    EXPECT_EQ(call("c:0;Q:1:a;c:5;W:2:b;F"), 1);
    EXPECT_EQ(ListBoxLines(list),
              (Lines{"    ^   ^", "[0001va] first message a", "[0002va] Please note: second message b"}));
}

// 29 queued errors still finish normally with 30 lines. The 30th ends the pass at once with "too
// many errors" last, so the later "p:never" is never printed.
TEST_F(PassFrame, ThirtyQueuedErrorsEndThePass) {
    std::string s29, s30;
    for (int i = 0; i < 29; ++i) s29 += "Q:1:e;";
    s30 = s29 + "Q:1:e;";
    EXPECT_EQ(call(s29 + "F"), 1);
    Lines l29 = ListBoxLines(list);
    EXPECT_EQ(l29.size(), 30u);
    EXPECT_NE(l29.back(), "[0003va] too many errors");
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(call(s30 + "p:never\\n"), 1);
    Lines l30 = ListBoxLines(list);
    ASSERT_FALSE(l30.empty());
    EXPECT_EQ(l30.back(), "[0003va] too many errors");
    for (auto& l : l30) EXPECT_NE(l, "never");
}

// 72 ticks 6 apart give 71 marks alternating '.' and '_' on one line and 144 notifications. The
// last tick, only 3 after the one before, adds no mark.
TEST_F(PassFrame, ProgressTickerMarksAndLineBreaks) {
    std::string script = "T:0;S;";
    int t = 0;
    for (int i = 0; i < 72; ++i) script += "T:" + std::to_string(t += 6) + ";P;";
    script += "T:" + std::to_string(t + 3) + ";P;";  // too soon: no mark
    EXPECT_EQ(call(script, "", "B"), 0);
    Lines lines = ListBoxLines(list);
    ASSERT_EQ(lines.size(), 1u);
    std::string expected;
    for (int i = 0; i < 71; ++i) expected += i % 2 ? "_" : ".";
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(notifications().size(), 144u);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(call("T:0;S;T:6;P;T:12;P;e:1:x", "", "B"), 1);
    EXPECT_EQ(ListBoxLines(list), (Lines{"._", "[0001vb] first message x"})) << "an error starts a fresh line";
}

// The copy under another file name is loaded with RTLD_LOCAL as a second instance. Stdout mode
// switched on in the first library must not reach it, so "second" still goes to the list.
TEST_F(PassFrame, LibrariesWithTheSameInternalNamesKeepTheirOwnState) {
    fs::path copy = dir / "testpass2.so";
    fs::copy_file(TESTPASS_PATH, copy);
    void* lib2 = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib2, nullptr);
    auto entry2 = reinterpret_cast<Entry>(dlsym(lib2, "VorntProc"));
    EXPECT_EQ(dlsym(lib2, "passEntry"), nullptr);
    EXPECT_EQ(dlsym(lib2, "_Z9errReportiPKc"), nullptr) << "internal names stay hidden";
    EXPECT_NE(dlsym(lib2, "_wpPrintf"), nullptr);
    EXPECT_NE(dlsym(lib2, "LibMain"), nullptr);
    testing::internal::CaptureStdout();
    call("", "v");  // the first library now prints to the standard streams
    testing::internal::GetCapturedStdout();
    std::vector<std::string> slots = {"X", "t", "l", "1", "A", "s.pld", "", "p:second\\n"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    EXPECT_EQ(entry2(list, status, 8, argv.data()), 0);
    EXPECT_EQ(ListBoxLines(list), Lines{"second"});
    dlclose(lib2);
}

// Job id 123456789 with pass A gives VA056789, and 42 with pass B gives VB42XXXX.
TEST_F(PassFrame, TemporaryNamesFromTheJobId) {
    EXPECT_EQ(call("t:VAXXXXXX", "", "A", "123456789"), 0);
    EXPECT_TRUE(fs::exists("VA056789"));
    EXPECT_EQ(call("t:VBXXXXXX", "", "B", "42"), 0);
    EXPECT_TRUE(fs::exists("VB42XXXX"));
}
