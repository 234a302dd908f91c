// The stand-in drivers, loaded from a temporary tool directory with fake
// pass libraries that note what they are handed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "jobid.h"
#include "module.h"
#include "tooldir.h"
#include "window.h"

namespace {

using VornkProcType = int (*)(HWND, HWND, HWND, int, char**);
using KestkProcType = int (*)(HWND, HWND, int, char**);
using DASKProcType = int (*)(HWND, int, char**);

// Builds an argv-style vector of pointers into the strings' own buffers, closed by a null entry
// that the fake passes check for at argv[argc]; the pointers stay valid only while texts lives and
// is not resized.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> v;
    for (auto& t : texts) v.push_back(t.data());
    v.push_back(nullptr);
    return v;
}

// Each test gets a fresh temporary tool directory holding the three drivers and the six fake
// passes, a design.pld, and that directory as the current one. The list box serves as both the
// list and the status window.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* lib : {"vornk3.so", "kestk.so", "dask.so"}) tools.add(DRIVER_DIR + std::string(lib));
        for (const char* lib : {"vorna3.so", "vornb3.so", "vornm3.so", "vornc3.so", "kesta3.so", "pirla3.so"})
            tools.add(FAKE_PASS_DIR + std::string(lib));
        tools.write("design.pld", "NAME Demo;");
        // The fake passes append to passes.log in the current directory, so that log lands in the
        // tool directory only after this change of directory.
        ASSERT_EQ(chdir(tools.path().c_str()), 0);
    }
    void TearDown() override { DestroyWindow(list); }

    template <typename Proc, typename Call>
    int callDriver(const char* library, const char* entry, Call call) {
        HMODULE module = LoadLibrary((tools + library).c_str());
        if (!module) {
            ADD_FAILURE() << "cannot load " << library;
            return -100;
        }
        auto proc = reinterpret_cast<Proc>(GetProcAddress(module, entry));
        int result = proc ? call(proc) : -100;
        FreeLibrary(module);
        return result;
    }

    // The compile vector of the launcher: no device gives count 4.
    int compile(const std::string& device, const std::string& letters = "lj", std::string source = "") {
        if (source.empty()) source = tools + "design.pld";
        // Vector handed to the driver: program, vorn.dl, option letters, the device if any, then
        // source, "SERIAL", an empty entry and the tool path. With "P22V10" this makes eight
        // entries, yet the count passed is 5, or 4 with no device.
        std::vector<std::string> texts = {tools + "VORNK", tools + "vorn.dl", letters};
        if (!device.empty()) texts.push_back(device);
        for (const std::string& t : {source, std::string("SERIAL"), std::string(""), tools.path()}) texts.push_back(t);
        auto v = pointers(texts);
        int count = device.empty() ? 4 : 5;
        return callDriver<VornkProcType>("vornk3.so", "VornkProc",
                                         [&](VornkProcType p) { return p(nullptr, list, list, count, v.data()); });
    }

    int simulate(const std::string& build, const std::string& device) {
        // Unlike compile, the build name comes first, the letters are fixed to "l", and no tool
        // path is appended.
        std::vector<std::string> texts = {build, tools + "vorn.dl", "l"};
        if (!device.empty()) texts.push_back(device);
        for (const std::string& t : {tools + "design.pld", std::string("SERIAL"), std::string("")}) texts.push_back(t);
        auto v = pointers(texts);
        int count = device.empty() ? 4 : 5;
        return callDriver<KestkProcType>("kestk.so", "KestkProc",
                                         [&](KestkProcType p) { return p(list, list, count, v.data()); });
    }

    // The passes' notes with the tool directory and the job id written as
    // <tools>/ and <id>.
    std::string passLog() const {
        // The tool path ends in '/', so "<tools>/" keeps the slash. The job id comes from pass A's
        // fourth entry.
        std::string log = tools.read("passes.log");
        std::string id = jobIdOf('A');
        for (const auto& [from, to] : {std::pair{tools.path(), std::string("<tools>/")}, std::pair{id, std::string("<id>")}})
            for (size_t at; !from.empty() && (at = log.find(from)) != std::string::npos;) log.replace(at, from.size(), to);
        return log;
    }
    // The passes that ran, in order.
    std::string passesRun() const {
        // A pass's header line starts with its letter and its argument lines with two spaces, so
        // the first letters of the header lines give e.g. "A B M C".
        std::istringstream log(tools.read("passes.log"));
        std::string run;
        for (std::string line; std::getline(log, line);)
            if (!line.empty() && line[0] != ' ') {
                if (!run.empty()) run += ' ';
                run += line[0];
            }
        return run;
    }
    // The job id the pass was handed (its first call).
    std::string jobIdOf(char pass) const {
        std::istringstream log(tools.read("passes.log"));
        bool inPass = false;
        for (std::string line; std::getline(log, line);) {
            // Each header line decides whether the lines below it belong to the wanted pass, so a
            // later pass's entry [3] is not taken.
            if (!line.empty() && line[0] != ' ') inPass = line[0] == pass;
            // Strips the seven-character prefix and the closing quote: for a six-character id the
            // line is 14 long, giving substr(7, 6).
            if (inPass && line.compare(0, 7, "  [3] \"") == 0) return line.substr(7, line.size() - 8);
        }
        return "";
    }

    // Declared before tools, so it records the directory before SetUp changes it and is destroyed
    // after the tool directory is removed, putting the directory back last.
    KeepCurrentDir keep;
    TempToolDir tools;
    HWND list = CreateListBox();
};

// Reads the whole expected file as bytes; a missing file yields an empty string, which then fails
// the comparison.
std::string readExpected(const char* name) {
    std::ifstream in(std::string(EXPECTED_DIR) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DriverTest, CompileRunsTheFourPassesInOrderOnTheSourceCopy) {
    EXPECT_EQ(compile("P22V10"), 0);
    EXPECT_EQ(passLog(), readExpected("compile.log"));
    EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{"pass A ran", "pass B ran", "pass M ran", "pass C ran"}));
    // The passes hand VA on to VB, VM and VC. None left means each temporary file of the job was
    // removed.
    EXPECT_TRUE(tempFiles(tools).empty());
}

TEST_F(DriverTest, CompileWithoutDeviceHandsTheSourcesDeviceItem) {
    EXPECT_EQ(compile(""), 0);
    std::string log = passLog();
    // Without a device, the passes receive "&" in slot 4, followed by the source, the letters,
    // "SERIAL" and the empty entry.
    EXPECT_NE(log.find("  [4] \"&\"\n  [5] \"<tools>/design.pld\"\n  [6] \"lj\"\n  [7] \"SERIAL\"\n  [8] \"\"\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(passesRun(), "A B M C");
}

TEST_F(DriverTest, CompileStopsAtTheFirstFailingPassWithItsResult) {
    struct Case {
        const char* fail;
        int result;
        const char* run;
    } cases[] = {{"A:1", 1, "A"}, {"B:-1", -1, "A B"}, {"M:7", 7, "A B M"}, {"C:3", 3, "A B M C"}};
    for (const Case& c : cases) {
        // Removing passes.log lets passesRun see only this compile.
        tools.remove("passes.log");
        ScopedEnv fail("FAKE_PASS_FAIL", c.fail);
        EXPECT_EQ(compile("P22V10"), c.result) << c.fail;
        EXPECT_EQ(passesRun(), c.run) << c.fail;
        EXPECT_TRUE(tempFiles(tools).empty()) << c.fail;
    }
}

TEST_F(DriverTest, AMissingPassLibraryOrEntryIsAFailureWithAMessage) {
    struct Case {
        const char* library;
        // A copy of kesta3.so under a pass's name is a loadable library without that pass's entry.
        const char* replacement;  // null: removed; "text": not a library
        std::string message;
        const char* run;
    } cases[] = {
        {"vornm3.so", nullptr, "The pass library " + tools.path() + "vornm3.so is not there", "A B"},
        {"vornb3.so", "kesta3.so", "The pass library " + tools.path() + "vornb3.so has no entry VornbProc", "A"},
        {"vorna3.so", "text", "Cannot load the pass library " + tools.path() + "vorna3.so", ""},
    };
    for (const Case& c : cases) {
        tools.remove("passes.log");
        // The list is emptied so that its last line and the selection index belong to this compile
        // alone.
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        if (!c.replacement)
            tools.remove(c.library);
        else if (std::string(c.replacement) == "text")
            tools.write(c.library, "not a library");
        else
            tools.add(tools + c.replacement, c.library);
        EXPECT_EQ(compile("P22V10"), 1) << c.library;
        EXPECT_EQ(passesRun(), c.run) << c.library;
        auto lines = ListBoxLines(list);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.message);
        // The failure message must be the selected line.
        EXPECT_EQ(ListBoxSelection(list), static_cast<int>(lines.size()) - 1);
        EXPECT_TRUE(tempFiles(tools).empty()) << c.library;
        // Puts the real fake pass back so the next case starts with a full set.
        tools.add(FAKE_PASS_DIR + std::string(c.library));
    }
}

TEST_F(DriverTest, CompileRefusesAnUnreadableSourceAndABadVector) {
    EXPECT_EQ(compile("P22V10", "lj", tools + "absent.pld"), 1);
    EXPECT_EQ(ListBoxLines(list).back(), "Cannot read the design source " + tools.path() + "absent.pld");
    // A source that is not a regular file is refused before anything is
    // copied: a device would fill VA<id> without end, a FIFO wait for ever.
    ASSERT_EQ(mkfifo((tools + "fifo.pld").c_str(), 0600), 0);
    std::filesystem::create_directory(tools + "dir.pld");
    // /dev/zero, a FIFO and a directory each have to be refused with the same message.
    for (const std::string& source : {std::string("/dev/zero"), tools + "fifo.pld", tools + "dir.pld"}) {
        EXPECT_EQ(compile("P22V10", "lj", source), 1) << source;
        EXPECT_EQ(ListBoxLines(list).back(), "The design source " + source + " is not a regular file; nothing was compiled");
        EXPECT_TRUE(tempFiles(tools).empty()) << source;
    }

    // Seven entries. Counts 3, 6 and -1 must all be refused with result 1.
    std::vector<std::string> texts = {"x", "lib", "lj", "src", "serial", "", "tools"};
    auto v = pointers(texts);
    for (int count : {3, 6, -1}) {
        EXPECT_EQ(callDriver<VornkProcType>("vornk3.so", "VornkProc",
                                            [&](VornkProcType p) { return p(nullptr, list, list, count, v.data()); }),
                  1);
    }
    // Nulling the letters entry makes a count of 4 reach a missing argument.
    v[2] = nullptr;
    EXPECT_EQ(callDriver<VornkProcType>("vornk3.so", "VornkProc",
                                        [&](VornkProcType p) { return p(nullptr, list, list, 4, v.data()); }),
              1);
    EXPECT_EQ(ListBoxLines(list).back(), "The compile driver was called without its arguments");
    // No passes.log means no pass ran in any of the refused calls above.
    EXPECT_FALSE(tools.has("passes.log"));
    EXPECT_TRUE(tempFiles(tools).empty());
}

TEST(JobId, IdsOfLiveProcessesAndAttemptsNeverMeet) {
    std::set<std::string> seen;
    const unsigned long pids[] = {1, 2, 35, 36, 1295, 1296, 99999, 4194302, 4194303};
    for (unsigned long pid : pids) {
        // For every listed pid and attempt, the id must be six characters, begin with '0', use
        // only digits and lowercase letters, and be unlike every id seen before.
        for (int attempt = 0; attempt < jobAttempts; ++attempt) {
            std::string id = jobIdFor(pid, attempt);
            ASSERT_EQ(id.size(), 6u);
            EXPECT_EQ(id[0], '0');
            EXPECT_EQ(id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
            EXPECT_TRUE(seen.insert(id).second) << id << " again for pid " << pid;
        }
    }
}

TEST_F(DriverTest, LeftoversOfAnUnfinishedJobAreStepPastAndKept) {
    const unsigned long pid = static_cast<unsigned long>(getpid());
    // Files left under attempts 0 and 1 mark those ids as in use, so the compile must take attempt
    // 2 for every pass.
    tools.write("VA" + jobIdFor(pid, 0), "old source");
    tools.write("VC" + jobIdFor(pid, 1), "old frames");
    EXPECT_EQ(compile("P22V10"), 0);
    EXPECT_EQ(jobIdOf('A'), jobIdFor(pid, 2));
    EXPECT_EQ(jobIdOf('C'), jobIdFor(pid, 2));
    EXPECT_EQ(tools.read("VA" + jobIdFor(pid, 0)), "old source");
    EXPECT_EQ(tools.read("VC" + jobIdFor(pid, 1)), "old frames");
    // Only the two planted files remain, so the job's own files were removed while the old ones
    // were kept.
    EXPECT_EQ(tempFiles(tools).size(), 2u);
}

TEST_F(DriverTest, ALinkUnderTheNextIdsNameIsTakenAsTaken) {
    // A dangling link named like the job's VB<id> is not followed: the id
    // counts as in use and the next one is taken.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    std::filesystem::create_directory(tools + "elsewhere");
    std::filesystem::create_symlink(tools + "elsewhere/planted", tools + "VB" + jobIdFor(pid, 0));
    EXPECT_EQ(compile("P22V10"), 0);
    EXPECT_EQ(jobIdOf('A'), jobIdFor(pid, 1));
    // The link's target was never created, so nothing was written through the link.
    EXPECT_FALSE(std::filesystem::exists(tools + "elsewhere/planted"));
    EXPECT_TRUE(std::filesystem::is_symlink(tools + "VB" + jobIdFor(pid, 0)));
}

// Both compiles are held inside pass A, their preprocessed sources both in
// the tool directory, until the test has looked at them.
TEST_F(DriverTest, TwoCompilesInOneToolDirectoryAtOnceKeepApart) {
    tools.write("one.pld", "NAME One;");
    tools.write("two.pld", "NAME Two;");
    // Both children write to the one ready pipe, and each waits on its own go pipe.
    int ready[2], go[2][2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go[0]), 0);
    ASSERT_EQ(pipe(go[1]), 0);
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            // Only the ends this compile uses stay open, so that a compile
            // that fails early ends the wait instead of blocking it.
            for (int fd : {ready[0], go[0][1], go[1][1], go[1 - k][0]}) close(fd);
            // Pass A of this child writes its byte to ready[1] and blocks reading go[k][0].
            setenv("FAKE_PASS_BARRIER", (std::to_string(ready[1]) + ":" + std::to_string(go[k][0])).c_str(), 1);
            // _exit ends the child without running destructors, so its copy of the fixture neither
            // removes the shared tool directory nor goes on with the test. The compile's result
            // becomes the exit status checked below.
            _exit(compile("P22V10", "lj", tools + (k == 0 ? "one.pld" : "two.pld")));
        }
    }
    // Once the parent's write end is closed too, a read on ready returns 0 when both children have
    // ended early, and the assertion fails instead of hanging.
    for (int fd : {ready[1], go[0][0], go[1][0]}) close(fd);
    char bytes[2];
    // Two bytes mean both compiles are inside pass A, each with its VA file written.
    ASSERT_EQ(read(ready[0], bytes, 1), 1);
    ASSERT_EQ(read(ready[0], bytes + 1, 1), 1);
    std::vector<std::string> sources = tools.files("VA");
    ASSERT_EQ(sources.size(), 2u);
    std::set<std::string> texts = {tools.read(sources[0]), tools.read(sources[1])};
    EXPECT_EQ(texts, (std::set<std::string>{"NAME One;", "NAME Two;"}));
    // Releases both children.
    for (int k = 0; k < 2; ++k) ASSERT_EQ(write(go[k][1], "g", 1), 1);
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string log = tools.read("passes.log");
    // The log shows each pass A reading its own design's text under its own id.
    EXPECT_NE(log.find("VA \"NAME One;\""), std::string::npos) << log;
    EXPECT_NE(log.find("VA \"NAME Two;\""), std::string::npos) << log;
    EXPECT_TRUE(tempFiles(tools).empty());
    for (int fd : {ready[0], go[0][1], go[1][1]}) close(fd);
}

TEST_F(DriverTest, SimulateCallsTheBuildItsFirstEntryNames) {
    struct Case {
        const char* build;
        const char* device;
        const char* run;
        const char* deviceSlot;
    } cases[] = {{"kesta", "P22V10", "S", "P22V10"}, {"kesta", "", "S", "&"}, {"pirla", "VIRTUAL", "V", "&"},
                   {"pirla", "virtual", "V", "&"}, {"pirla", "P22V10", "V", "P22V10"},
                   // only the virtual build takes VIRTUAL for the absolute file's device
                   {"kesta", "VIRTUAL", "S", "VIRTUAL"}};
    for (const Case& c : cases) {
        tools.remove("passes.log");
        EXPECT_EQ(simulate(c.build, c.device), 0) << c.build;
        EXPECT_EQ(passesRun(), c.run);
        std::string expected = std::string("  [0] \"") + c.build + "\"\n  [1] \"<tools>/\"\n  [2] \"<tools>/vorn.dl\"\n" +
                               "  [3] \"\"\n  [4] \"" + c.deviceSlot + "\"\n  [5] \"<tools>/design.pld\"\n" +
                               "  [6] \"l\"\n  [7] \"SERIAL\"\n  [8] \"\"\n";
        EXPECT_NE(passLog().find(expected), std::string::npos) << passLog();
    }
    // An unknown build name, and a missing build library, must each give 1 and a message as the
    // last line.
    EXPECT_EQ(simulate("other", "P22V10"), 1);
    EXPECT_EQ(ListBoxLines(list).back(), "No simulator build other");
    tools.remove("kesta3.so");
    EXPECT_EQ(simulate("kesta", ""), 1);
    EXPECT_EQ(ListBoxLines(list).back(), "The pass library " + tools.path() + "kesta3.so is not there");
}

TEST_F(DriverTest, BuildSaysItIsOutsideTheSystem) {
    std::vector<std::string> texts = {"dask", "lib", "", "P22V10"};
    auto v = pointers(texts);
    // The build driver must return 1 and leave only this one line in the list.
    EXPECT_EQ(callDriver<DASKProcType>("dask.so", "DASKProc", [&](DASKProcType p) { return p(list, 4, v.data()); }), 1);
    EXPECT_EQ(ListBoxLines(list), std::vector<std::string>{"Building is outside this system."});
}

}  // namespace
