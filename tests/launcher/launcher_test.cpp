// The status dialog run headless in the test process with fake drivers in a
// temporary tool directory, and the vornexe program with the real drivers
// and fake passes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "module.h"
#include "tooldir.h"
#include "vornstat.h"

namespace {

// A stream whose text the test reads back.
class Capture {
public:
    // open_memstream keeps buffer_ and size_ up to date on each flush; the destructor closes the
    // stream before freeing the buffer, since the close writes its last bytes there.
    Capture() : file_(open_memstream(&buffer_, &size_)) {}
    ~Capture() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    FILE* file() { return file_; }
    // Flushes first, so buffer_ and size_ cover everything written so far; repeated calls return
    // all output since construction, not only the new part.
    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

// The same "#number#" form the fake driver writes for each window handle, so its notes can be
// matched and renamed.
std::string id(HWND h) { return std::string("#") + std::to_string(reinterpret_cast<std::uintptr_t>(h)) + "#"; }

// Searching continues after the inserted text, so a replacement that itself contains from is not
// replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

class LauncherTest : public ::testing::Test {
protected:
    // The tool directory gets the three fake drivers under their real names and the fake pass
    // vorna3.so, which the fake driver loads from beside itself.
    void SetUp() override {
        for (const char* lib : {"vornk3.so", "kestk.so", "dask.so"}) tools.add(FAKE_DRIVER_DIR + std::string(lib));
        tools.add(FAKE_PASS_DIR + std::string("vorna3.so"));
    }

    // The six parameters in the launcher's order: mode, tool directory, design source, option
    // letters, device and device library.
    std::vector<std::string> params(const std::string& mode, const std::string& p5) const {
        return {mode, tools.path(), tools + "design.pld", "lj", p5, tools + "vorn.dl"};
    }

    // Runs the dialog headless; the driver's notes with the dialog's
    // windows written as form and list, the tool directory as <tools>/, the
    // run's own directory under TMPDIR as <run>. It is gone afterwards.
    void run(TVornExeStatusDialog& dialog) {
        auto view = makeHeadlessView(out.file(), err.file());
        runForm(dialog, *view);
        log = tools.read("driver.log");
        // Window handles are renamed first, then the tool directory with its '/', then the bare
        // directory only as a whole quoted value, so it does not eat into longer paths.
        log = replaceAll(log, id(dialog.handle()), "form");
        log = replaceAll(log, id(dialog.StatusListBox.handle()), "list");
        log = replaceAll(log, tools.path(), "<tools>/");
        log = replaceAll(log, std::string("\"") + tools.path().substr(0, tools.path().size() - 1) + "\"", "\"<tools>\"");
        // Run directories are named vornrun<pid>-<six letters or digits> under runs, which TMPDIR
        // points at.
        log = std::regex_replace(log, std::regex(runs.path() + "vornrun" + std::to_string(getpid()) + "-[A-Za-z0-9]{6}"),
                                 "<run>");
        // No run directory of this process may be left once the form has closed.
        EXPECT_EQ(runs.files("vornrun" + std::to_string(getpid()) + "-"), std::vector<std::string>{});
    }
    // Runs a dialog for the command line and returns only its status caption, leaving the driver's
    // notes in log.
    std::string status(const std::vector<std::string>& commandLine) {
        TVornExeStatusDialog dialog(commandLine);
        run(dialog);
        return dialog.StatusInfo.caption();
    }

    KeepCurrentDir keep;
    TempToolDir tools, runs;
    // Members are built in declaration order, so runs exists before tmpdir reads its path, and
    // TMPDIR points there for the whole test.
    ScopedEnv tmpdir{"TMPDIR", runs.path()};
    Capture out, err;
    std::string log;
};

// The serial text the compile and simulate drivers receive right after the design source.
const std::string serial = vornSerialText;

// The notes show status=list: the status window the drivers receive is the list box. A device
// makes the count 5, lowercased in [3]; without one the slot goes and the count is 4. Entries past
// the count, like [6] "" and the compile driver's [7] tool directory, are still in the vector. For
// simulate [0] is "pirla" for virtual in any case of letters, "kesta" otherwise; the build driver
// gets no design source or serial.
TEST_F(LauncherTest, EachModeHandsItsDriverTheVectorAndCountOfItsTable) {
    struct Case {
        const char* mode;
        const char* p5;
        const char* caption;
        std::string log;
    } cases[] = {
        {"RUNCOMPILE", "P22V10", "Zentor - Compile",
         "VornkProc dialog=form list=list status=list count=5\n  [0] \"<tools>/VORNK\"\n  [1] \"<tools>/vorn.dl\"\n"
         "  [2] \"lj\"\n  [3] \"p22v10\"\n  [4] \"<tools>/design.pld\"\n  [5] \"" + serial + "\"\n  [6] \"\"\n"
         "  [7] \"<tools>/\"\n"},
        {"RUNCOMPILE", "", "Zentor - Compile",
         "VornkProc dialog=form list=list status=list count=4\n  [0] \"<tools>/VORNK\"\n  [1] \"<tools>/vorn.dl\"\n"
         "  [2] \"lj\"\n  [3] \"<tools>/design.pld\"\n  [4] \"" + serial + "\"\n  [5] \"\"\n  [6] \"<tools>/\"\n"},
        {"RUNSIMULATE", "virtual", "Zentor - Simulate",
         "KestkProc list=list status=list count=5\n  [0] \"pirla\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"lj\"\n"
         "  [3] \"virtual\"\n  [4] \"<tools>/design.pld\"\n  [5] \"" + serial + "\"\n  [6] \"\"\n"},
        {"RUNSIMULATE", "VIRTUAL", "Zentor - Simulate",
         "KestkProc list=list status=list count=5\n  [0] \"pirla\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"lj\"\n"
         "  [3] \"virtual\"\n  [4] \"<tools>/design.pld\"\n  [5] \"" + serial + "\"\n  [6] \"\"\n"},
        {"RUNSIMULATE", "P22V10", "Zentor - Simulate",
         "KestkProc list=list status=list count=5\n  [0] \"kesta\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"lj\"\n"
         "  [3] \"p22v10\"\n  [4] \"<tools>/design.pld\"\n  [5] \"" + serial + "\"\n  [6] \"\"\n"},
        {"RUNSIMULATE", "", "Zentor - Simulate",
         "KestkProc list=list status=list count=4\n  [0] \"kesta\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"lj\"\n"
         "  [3] \"<tools>/design.pld\"\n  [4] \"" + serial + "\"\n  [5] \"\"\n"},
        {"RUNDASK", "P22V10", "Zentor",
         "DASKProc list=list count=4\n  [0] \"dask\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"\"\n  [3] \"p22v10\"\n"},
        {"RUNDASK", "", "Zentor", "DASKProc list=list count=3\n  [0] \"dask\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"\"\n"},
    };
    for (const Case& c : cases) {
        // driver.log is appended to, so each case starts without the previous case's notes.
        tools.remove("driver.log");
        TVornExeStatusDialog dialog(params(c.mode, c.p5));
        run(dialog);
        // Every driver runs with the run directory as its current directory and finds vorna3 not
        // loaded.
        EXPECT_EQ(log, c.log + "cwd \"<run>\"\nvorna3 loaded no\n") << c.mode << " " << c.p5;
        EXPECT_EQ(dialog.caption(), c.caption);
        EXPECT_EQ(dialog.StatusInfo.caption(), "Success.");
        EXPECT_EQ(dialog.StatusListBox.lines(), std::vector<std::string>{"driver ran"});
    }
}

// A lowercase mode, an unknown mode, five or seven parameters and an empty line all stop before
// any driver is loaded.
TEST_F(LauncherTest, NothingRunsWithoutSixParametersAndAKnownMode) {
    std::vector<std::vector<std::string>> lines = {
        params("runcompile", "P22V10"),
        params("RUNFOO", "P22V10"),
        {"RUNCOMPILE", tools.path(), "design.pld", "lj", "P22V10"},
        {"RUNCOMPILE", tools.path(), "design.pld", "lj", "P22V10", "vorn.dl", "extra"},
        {},
    };
    for (auto& line : lines) {
        EXPECT_EQ(status(line), "Unexpected termination!") << (line.empty() ? "" : line[0]);
        EXPECT_FALSE(tools.has("driver.log"));
    }
}

TEST_F(LauncherTest, AFailingDriverOrAMissingLibraryOrEntryIsUnexpectedTermination) {
    // A positive and a negative driver result both end as failures.
    for (const char* result : {"1", "-5"}) {
        ScopedEnv env("FAKE_DRIVER_RESULT", result);
        EXPECT_EQ(status(params("RUNCOMPILE", "P22V10")), "Unexpected termination!") << result;
    }
    struct Case {
        const char* mode;
        const char* library;
        const char* replacement;
        std::string message;
    } cases[] = {
        {"RUNCOMPILE", "vornk3.so", nullptr, "Cannot load the driver library " + tools.path() + "vornk3.so"},
        {"RUNSIMULATE", "kestk.so", "dask.so", "The driver library " + tools.path() + "kestk.so has no entry KestkProc"},
        {"RUNDASK", "dask.so", "vornk3.so", "The driver library " + tools.path() + "dask.so has no entry DASKProc"},
    };
    // Replacing kestk.so with a copy of dask.so, built for mode 3 with only DASKProc, and dask.so
    // with the compile driver, which exports only VornkProc, leaves each library loadable but
    // without its entry.
    for (const Case& c : cases) {
        if (c.replacement)
            tools.add(tools + c.replacement, c.library);
        else
            tools.remove(c.library);
        TVornExeStatusDialog dialog(params(c.mode, "P22V10"));
        run(dialog);
        EXPECT_EQ(dialog.StatusInfo.caption(), "Unexpected termination!") << c.library;
        EXPECT_EQ(dialog.StatusListBox.lines(), std::vector<std::string>{c.message});
        // Restores the fake library, so the next case starts with all three drivers in place.
        tools.add(FAKE_DRIVER_DIR + std::string(c.library));
    }
}

// The test holds three references to vorna3 of its own; the compile driver's notes show them gone
// before it ran, and its five loads are gone after.
TEST_F(LauncherTest, ToolLibrariesAreReleasedBeforeAndAfterTheJob) {
    const std::string pass = tools + "vorna3.so";
    for (int i = 0; i < 3; ++i) ASSERT_NE(LoadLibrary(pass.c_str()), nullptr);
    {
        ScopedEnv loads("FAKE_DRIVER_LOADS", "5");
        EXPECT_EQ(status(params("RUNCOMPILE", "P22V10")), "Success.");
        EXPECT_NE(log.find("vorna3 loaded no"), std::string::npos) << log;
        EXPECT_EQ(GetModuleHandle("VORNA3.DLL"), nullptr);
    }
    {
        // A failing driver gets the same release: its two loads are dropped although the job ends
        // in failure.
        ScopedEnv loads("FAKE_DRIVER_LOADS", "2");
        ScopedEnv result("FAKE_DRIVER_RESULT", "4");
        EXPECT_EQ(status(params("RUNSIMULATE", "P22V10")), "Unexpected termination!");
        EXPECT_EQ(GetModuleHandle("VORNA3.DLL"), nullptr);
    }
    {
        // At most eleven unloads: of twelve loads one stays.
        ScopedEnv loads("FAKE_DRIVER_LOADS", "12");
        EXPECT_EQ(status(params("RUNCOMPILE", "P22V10")), "Success.");
        HMODULE left = GetModuleHandle("VORNA3.DLL");
        ASSERT_NE(left, nullptr);
        // Drops the reference that stayed, so later tests start with vorna3 unloaded.
        FreeLibrary(left);
        EXPECT_EQ(GetModuleHandle("VORNA3.DLL"), nullptr);
    }
}

// With only OTHER present no host is found: hostWindow stays null and the focus is left where it
// was.
TEST_F(LauncherTest, TheHostWindowGetsTheFocusWhenItIsThere) {
    HWND other = CreateRecorder("OTHER");
    SetFocus(other);
    {
        TVornExeStatusDialog dialog(params("RUNCOMPILE", "P22V10"));
        run(dialog);
        EXPECT_EQ(dialog.hostWindow, nullptr);
        EXPECT_EQ(GetFocus(), other);
        EXPECT_EQ(dialog.StatusInfo.caption(), "Success.");
    }
    HWND host = CreateRecorder("Hubrik Main Window");
    {
        TVornExeStatusDialog dialog(params("RUNCOMPILE", "P22V10"));
        run(dialog);
        // Once a window of the name made below exists it becomes hostWindow, takes the focus, and
        // WM_SETFOCUS is the last message it recorded.
        EXPECT_EQ(dialog.hostWindow, host);
        EXPECT_EQ(GetFocus(), host);
        auto messages = RecordedMessages(host);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().message, WM_SETFOCUS);
        EXPECT_EQ(dialog.StatusInfo.caption(), "Success.");
    }
    DestroyWindow(host);
    DestroyWindow(other);
}

TEST_F(LauncherTest, InfoTogglesBetweenTheSmallAndTheLargeDialog) {
    TVornExeStatusDialog dialog(params("RUNCOMPILE", "P22V10"));
    run(dialog);
    // The outer height is the client height plus the caption and two dialog frames; the client is
    // 184 small and 312 large, 128 more, which is where the status lines appear.
    const int frame = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    EXPECT_EQ(dialog.height(), frame + 184);
    EXPECT_EQ(formText(dialog).find("driver ran"), std::string::npos);
    dialog.InfoButton.click();
    EXPECT_EQ(dialog.height(), frame + 312);
    EXPECT_NE(formText(dialog).find("driver ran"), std::string::npos);
    // The i key toggles as the button does and reports being handled.
    EXPECT_TRUE(dialog.keyPress('i'));
    EXPECT_EQ(dialog.height(), frame + 184);
    EXPECT_EQ(formText(dialog).find("driver ran"), std::string::npos);
}

// Slots 2 and 5 are measured as full paths, so their count is the tool path plus 256; slots 3 and
// 4 count the bare 256. The deep tool directory is counted with VORNK appended: its length plus 5.
TEST_F(LauncherTest, TextsLongerThanTheirBuffersAreRefusedNotCut) {
    const std::string longName(256, 'x');
    // A tool directory that is there, with its driver, but too long to hand on.
    const std::string deepDir = tools + std::string(250, 'd') + "/";
    std::filesystem::create_directory(deepDir);
    std::filesystem::copy_file(tools + "vornk3.so", deepDir + "vornk3.so");
    // The refusal names the text and its length as it would be handed on:
    // a path in full, so a relative source name that fits as given may not.
    const char* const what[] = {"", "", "the design source as a full path", "the option letters", "the device name",
                                "the device library as a full path"};
    std::vector<std::pair<std::vector<std::string>, std::string>> lines;
    for (int slot : {2, 3, 4, 5}) {
        auto line = params("RUNCOMPILE", "P22V10");
        line[slot] = slot == 2 || slot == 5 ? tools + longName : longName;
        lines.push_back({line, std::string(what[slot]) + ", " + std::to_string(line[slot].size()) + " characters"});
    }
    lines.push_back({{"RUNCOMPILE", deepDir, tools + "design.pld", "lj", "P22V10", tools + "vorn.dl"},
                     "the tool directory as a full path, with VORNK, " + std::to_string(deepDir.size() + 5) +
                         " characters"});
    // (its full path is taken from the current directory as the dialog starts)
    const std::string relative = std::string(250, 'r') + ".pld";
    // The 254-character relative name fits as given but not as a full path from the current
    // directory, so its expected text is filled in at the loop, from the same current directory
    // the dialog starts in.
    lines.push_back({{"RUNCOMPILE", tools.path(), relative, "lj", "P22V10", tools + "vorn.dl"}, ""});
    for (auto& [line, refused] : lines) {
        if (refused.empty())
            refused = "the design source as a full path, " +
                      std::to_string((std::filesystem::current_path() / relative).string().size()) + " characters";
        TVornExeStatusDialog dialog(line);
        run(dialog);
        EXPECT_EQ(dialog.StatusInfo.caption(), "Unexpected termination!");
        // No driver ran in either tool directory.
        EXPECT_FALSE(tools.has("driver.log"));
        EXPECT_FALSE(std::filesystem::exists(deepDir + "driver.log"));
        EXPECT_EQ(dialog.StatusListBox.lines(), std::vector<std::string>{"A parameter is longer than 255 characters (" +
                                                                         refused + "); nothing was run."});
    }
    // 255 characters fit.
    auto line = params("RUNCOMPILE", "P22V10");
    // 255 characters is the largest accepted length, and the option letters reach the driver
    // unchanged in [2].
    line[3] = std::string(255, 'l');
    EXPECT_EQ(status(line), "Success.");
    EXPECT_NE(log.find("  [2] \"" + line[3] + "\"\n"), std::string::npos);
}

TEST_F(LauncherTest, RelativePathsAreTakenFromTheStartDirectory) {
    // tools.path() ends in '/', so parent_path() yields the tool directory itself; changing to its
    // parent makes rel name it relatively.
    std::filesystem::path dir = std::filesystem::path(tools.path()).parent_path();
    std::filesystem::current_path(dir.parent_path());
    const std::string rel = dir.filename().string() + "/";
    EXPECT_EQ(status({"RUNCOMPILE", rel, rel + "design.pld", "lj", "P22V10", rel + "vorn.dl"}), "Success.");
    // The log shows the relative paths made absolute from the start directory, renamed back to
    // <tools>.
    EXPECT_NE(log.find("  [0] \"<tools>/VORNK\"\n  [1] \"<tools>/vorn.dl\"\n  [2] \"lj\"\n  [3] \"p22v10\"\n"
                       "  [4] \"<tools>/design.pld\"\n"),
              std::string::npos)
        << log;
}

// Given without its closing '/', the tool directory gets one before the
// library names are appended: the driver loads, and is handed the same
// directory as with the '/'.
TEST_F(LauncherTest, AToolDirectoryWithoutItsClosingSeparatorGetsOne) {
    const std::string bare = tools.path().substr(0, tools.path().size() - 1);
    for (const char* mode : {"RUNCOMPILE", "RUNSIMULATE", "RUNDASK"}) {
        tools.remove("driver.log");
        auto line = params(mode, "p22v10");
        line[1] = bare;
        EXPECT_EQ(status(line), "Success.") << mode;
        EXPECT_NE(log.find("cwd \"<run>\"\n"), std::string::npos) << log;
    }
    // The notes are removed at each loop turn, so those left are the last mode's, RUNDASK.
    EXPECT_NE(log.find("DASKProc"), std::string::npos);
    tools.remove("driver.log");
    auto line = params("RUNCOMPILE", "");
    line[1] = bare;
    EXPECT_EQ(status(line), "Success.");
    EXPECT_NE(log.find("  [0] \"<tools>/VORNK\"\n"), std::string::npos) << log;
    // [6] shows the '/' was added back before the directory was handed on.
    EXPECT_NE(log.find("  [6] \"<tools>/\"\n"), std::string::npos) << log;
}

TEST_F(LauncherTest, ARunDirectoryThatCannotBeMadeBreaksOffTheJob) {
    // TMPDIR missing, or a file: the reason is the status text (headless:
    // the last line of the output) and stays on the error stream too.
    runs.write("plain", "a file\n");
    struct Case {
        const char* dir;
        const char* reason;
    } cases[] = {{"absent", "No such file or directory"}, {"plain", "Not a directory"}};
    for (const Case& c : cases) {
        // Each case loads vorna3 itself first, to show it is released even though the job breaks
        // off before any driver.
        ASSERT_NE(LoadLibrary((tools + "vorna3.so").c_str()), nullptr);
        ScopedEnv base("TMPDIR", runs + c.dir);
        Capture o, e;
        EXPECT_EQ(vornExeMain(params("RUNCOMPILE", "P22V10"), *makeHeadlessView(o.file(), e.file()), o.file()), 1);
        // The reasons are the system's texts for a missing directory and for a path through a
        // plain file.
        const std::string reason = "Cannot make a directory for the run in " + (runs + c.dir) + ": " + c.reason;
        EXPECT_EQ(o.text(), reason + "\n");
        EXPECT_NE(e.text().find(reason), std::string::npos) << e.text();
        EXPECT_EQ(GetModuleHandle("VORNA3.DLL"), nullptr);
        EXPECT_FALSE(tools.has("driver.log"));
    }
}

// The directories of runs that are gone (process ids above any pid_max)
// are removed by the next job, with their files; a live process's, a link,
// another name and (as root) another user's stay.
TEST_F(LauncherTest, TheDirectoriesKilledRunsLeftAreSweptByTheNextJob) {
    namespace fs = std::filesystem;
    // kind picks how the entry is made: a directory with files, a symbolic link to target, or (as
    // root) a directory handed to uid 65534.
    struct Case {
        std::string name;
        bool goes;
        enum { Dir, Link, OtherUsers } kind = Dir;
    };
    // Only the exact pattern vornrun<pid>-<six letters or digits> is swept: a suffix of five or
    // seven characters or a trailing .keep stays, as does the directory of pid 1.
    std::vector<Case> cases = {
        {"vornrun9999999-abc123", true},
        {"vornrun4000001-ZZZZZZ", true},
        {"vornrun1-abc123", false},  // pid 1 lives
        {"vornrun9999999-abc12", false},
        {"vornrun9999999-abc1234", false},
        {"vornrun9999999-abc123.keep", false},
        {"vornrun9999998-abc123", false, Case::Link},
    };
    if (geteuid() == 0) cases.push_back({"vornrun9999997-abc123", false, Case::OtherUsers});
    fs::create_directory(runs + "target");
    runs.write("target/VA0abcde", "a file the link leads to");
    for (const Case& c : cases) {
        const fs::path dir = runs + c.name;
        if (c.kind == Case::Link) {
            // A link gets no files of its own; it leads to target, whose file must survive the
            // sweep.
            fs::create_directory_symlink(runs + "target", dir);
            continue;
        }
        fs::create_directory(dir);
        for (const char* file : {"VA0abcde", "VL0abcde", "runfit.$$$"}) runs.write(c.name + "/" + file, c.name);
        if (c.kind == Case::OtherUsers) {
            ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
        }
    }
    // Expected afterwards: target and every case that stays; the job's own run directory is gone
    // too.
    std::set<std::string> left = {"target"};
    for (const Case& c : cases)
        if (!c.goes) left.insert(c.name);
    EXPECT_EQ(status(params("RUNSIMULATE", "P22V10")), "Success.");
    const std::vector<std::string> files = runs.files();
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), left);
    for (const Case& c : cases) {
        if (!c.goes && c.kind != Case::Link) {
            // Kept directories keep their contents, not only their names.
            EXPECT_EQ(runs.read(c.name + "/VA0abcde"), c.name);
        }
    }
    EXPECT_EQ(runs.read("target/VA0abcde"), "a file the link leads to");
}

TEST_F(LauncherTest, HeadlessRunStreamsTheLinesAndPrintsTheStatusLast) {
    auto view = makeHeadlessView(out.file(), err.file());
    // vornExeMain streams each list line as it comes and prints the status last, returning 0 on
    // success.
    EXPECT_EQ(vornExeMain(params("RUNCOMPILE", "P22V10"), *view, out.file()), 0);
    EXPECT_EQ(out.text(), "driver ran\nSuccess.\n");
    ScopedEnv result("FAKE_DRIVER_RESULT", "1");
    // Same view and stream: a failing driver gives exit code 1, and out holds both runs, as text()
    // returns everything since the start.
    EXPECT_EQ(vornExeMain(params("RUNCOMPILE", "P22V10"), *view, out.file()), 1);
    EXPECT_EQ(out.text(), "driver ran\nSuccess.\ndriver ran\nUnexpected termination!\n");
    // A failing driver writes nothing to the error stream.
    EXPECT_EQ(err.text(), "");
}

// A person at the terminal: the small dialog without the lines, Info>> shows
// them, Close ends the program.
TEST_F(LauncherTest, TerminalRunDrawsTheDialogAndAnswersKeys) {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    // Keys i (Info>>) and c (Close), then end of input.
    ASSERT_EQ(write(keys[1], "ic", 2), 2);
    close(keys[1]);
    auto view = makeTerminalView(keys[0], out.file());
    EXPECT_EQ(vornExeMain(params("RUNCOMPILE", "P22V10"), *view, out.file()), 0);
    close(keys[0]);
    // The paints in order, each beginning with the caption line.
    std::vector<std::string> paints;
    std::string text = out.text();
    // Splits the output at each caption line "== ", keeping each paint from its caption up to the
    // next.
    for (size_t at = text.find("== "); at != std::string::npos;) {
        size_t next = text.find("\n== ", at);
        paints.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? next : next + 1;
    }
    ASSERT_GE(paints.size(), 2u) << text;
    // The paint before the last is the small dialog before Info>>, the last one the large dialog
    // it opened.
    const std::string& small = paints[paints.size() - 2];
    const std::string& large = paints.back();
    EXPECT_NE(small.find("== Zentor - Compile ==\n  Status : Success."), std::string::npos) << text;
    EXPECT_EQ(small.find("driver ran"), std::string::npos) << text;
    EXPECT_NE(large.find("driver ran"), std::string::npos) << text;
    EXPECT_NE(large.find("[c/Enter/Esc] Close  [i] Info>>"), std::string::npos) << text;
}

// ---- the program -----------------------------------------------------------

struct Outcome {
    std::string out;
    int exitCode;
};

// Runs VORNEXE through the shell in dir; env is prefixed as assignments for that one command, each
// argument is single-quoted, input comes from /dev/null and the error stream is merged into the
// output. A run ended by a signal gives exit code -1.
Outcome runProgram(const std::string& dir, const std::vector<std::string>& args, const std::string& env = "") {
    std::string command = "cd '" + dir + "' && " + env + " '" VORNEXE "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " </dev/null 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class ProgramTest : public ::testing::Test {
protected:
    // Unlike LauncherTest, the real drivers run, with four fake passes A, B, M and C and a
    // one-line design source.
    void SetUp() override {
        for (const char* lib : {"vornk3.so", "kestk.so", "dask.so"}) tools.add(DRIVER_DIR + std::string(lib));
        for (const char* lib : {"vorna3.so", "vornb3.so", "vornm3.so", "vornc3.so"}) tools.add(FAKE_PASS_DIR + std::string(lib));
        tools.write("design.pld", "NAME Demo;");
    }
    TempToolDir tools;
};

TEST_F(ProgramTest, ACompileShowsThePassesMessagesAndItsResult) {
    std::filesystem::path dir = std::filesystem::path(tools.path()).parent_path();
    const std::string rel = dir.filename().string() + "/";
    const std::vector<std::string> args = {"RUNCOMPILE", rel, rel + "design.pld", "lj", "P22V10", rel + "vorn.dl"};
    Outcome ok = runProgram(dir.parent_path().string(), args);
    // Passes run in the order A, B, M, C, each printing one line before the status.
    EXPECT_EQ(ok.out, "pass A ran\npass B ran\npass M ran\npass C ran\nSuccess.\n");
    EXPECT_EQ(ok.exitCode, 0);
    // FAKE_PASS_FAIL=B:1 fails pass B: nothing after it runs, and the exit code is 1.
    Outcome failed = runProgram(dir.parent_path().string(), args, "FAKE_PASS_FAIL=B:1");
    EXPECT_EQ(failed.out, "pass A ran\npass B ran\nUnexpected termination!\n");
    EXPECT_EQ(failed.exitCode, 1);
    // Neither run leaves temporary files in the tool directory.
    EXPECT_TRUE(tempFiles(tools).empty());
}

TEST_F(ProgramTest, OtherCommandLinesEndInUnexpectedTermination) {
    // Headless, a usage line follows on the error stream (here merged).
    const std::string usage = std::string(vornExeUsage) + "\n";
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"RUNCOMPILE", tools.path(), "design.pld", "lj", "P22V10"},
        {"RUNCOMPILE", tools.path(), "design.pld", "lj", "P22V10", "vorn.dl", "extra"},
        {"runcompile", tools.path(), "design.pld", "lj", "P22V10", "vorn.dl"}};
    for (const auto& args : wrong) {
        Outcome o = runProgram(tools.path(), args);
        EXPECT_EQ(o.out, "Unexpected termination!\n" + usage) << args.size();
        EXPECT_EQ(o.exitCode, 1);
    }
    // RUNDASK is a known mode with six parameters, yet the real build driver refuses; no usage
    // line follows.
    Outcome build = runProgram(tools.path(), {"RUNDASK", tools.path(), "", "", "", ""});
    EXPECT_EQ(build.out, "Building is outside this system.\nUnexpected termination!\n");
    EXPECT_EQ(build.exitCode, 1);
}

// vornexe interrupted while pass A holds the job: the compile driver removes
// VA<id>, the launcher the run's directory, and the process ends by the
// signal it was sent. Killed (SIGKILL), it leaves the directory with VA<id>,
// and the next job removes it. The tool directory never holds either.
TEST_F(ProgramTest, AnInterruptedCompileLeavesNoTemporaryFiles) {
    // runs receives the job's run directory through TMPDIR set in the child.
    TempToolDir runs;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        pid_t kid = fork();
        ASSERT_GE(kid, 0);
        // The child: input and output go to /dev/null, the error stream is kept; exit codes 98 and
        // 99 mark a failed chdir or exec.
        if (kid == 0) {
            close(ready[0]);
            close(go[1]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            if (chdir(tools.path().c_str()) != 0) _exit(98);
            setenv("FAKE_PASS_BARRIER", (std::to_string(ready[1]) + ":" + std::to_string(go[0])).c_str(), 1);
            setenv("TMPDIR", runs.path().c_str(), 1);
            execl(VORNEXE, "vornexe", "RUNCOMPILE", tools.path().c_str(), (tools + "design.pld").c_str(), "lj",
                  "P22V10", (tools + "vorn.dl").c_str(), static_cast<char*>(nullptr));
            _exit(99);
        }
        close(ready[1]);
        close(go[0]);
        char byte = 0;
        // FAKE_PASS_BARRIER hands pass A the pipe ends as "ready:go"; the byte on ready marks pass
        // A as running, and go is never written, so the job stays in pass A while the test looks
        // and signals.
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << sig;
        const std::string run = "vornrun" + std::to_string(kid) + "-";
        const std::vector<std::string> dirs = runs.files(run);
        ASSERT_EQ(dirs.size(), 1u) << "the job's own directory";
        ASSERT_EQ(dirs[0].size(), run.size() + 6);
        const auto inRun = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(runs + dirs[0]))
                names.push_back(e.path().filename().string());
            return names;
        };
        // Only pass A's VA file is in the run directory at that point.
        ASSERT_EQ(inRun().size(), 1u) << "pass A holds the job";
        EXPECT_EQ(inRun()[0].substr(0, 2), "VA");
        kill(kid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        // The child must end by the very signal sent, not by an exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
        EXPECT_EQ(tools.files("V"), std::vector<std::string>{}) << sig;
        // SIGKILL allows no cleanup: the directory and its VA file stay until the next job, with
        // the killed pid now reaped, sweeps them.
        if (sig == SIGKILL) {
            EXPECT_EQ(runs.files(), dirs);
            EXPECT_EQ(inRun().size(), 1u);
            const Outcome next = runProgram(tools.path(), {"RUNCOMPILE", tools.path(), tools + "design.pld", "lj",
                                                           "P22V10", tools + "vorn.dl"},
                                            "TMPDIR='" + runs.path() + "'");
            EXPECT_EQ(next.exitCode, 0) << next.out;
        }
        // Whatever the signal, runs ends empty.
        EXPECT_EQ(runs.files(), std::vector<std::string>{}) << sig;
        close(ready[0]);
        close(go[1]);
    }
}

}  // namespace
