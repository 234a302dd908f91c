// The tools installed as a user installs them (cmake --install) into a tool
// directory that its users only read, and run by two users at once: each
// compiles and simulates the bundled examples in a folder of its own, the
// tool directory is the same afterwards to the byte and the time, and so is
// it after a run killed in the middle, whose directory under TMPDIR the next
// run removes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "launch.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

const char* const examples[] = {"decoder", "counter", "sequencer", "shifter", "lights", "selector", "busport", "updown"};

// Every entry under dir: its kind, mode, owner, size, change and
// modification times and, for a file, a hash of its bytes.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0) continue;
        std::string line = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                           std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
                           std::to_string(st.st_ctim.tv_nsec);
        if (S_ISREG(st.st_mode)) line += " " + std::to_string(std::hash<std::string>{}(readFile(e.path())));
        entries[fs::relative(e.path(), dir).string()] = line;
    }
    return entries;
}

// The listing after its head (program, input and creation date).
std::string afterHead(const std::string& so) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = so.find('\n', at) + 1;
    return so.substr(at);
}

// Runs work in a child process under uid (as root; else as this user) and
// gives its exit status: 0 when work returned an empty text, else 1 with
// the text on the error stream.
pid_t startAs(uid_t uid, const std::function<std::string()>& work) {
    const pid_t kid = fork();
    if (kid != 0) return kid;
    if (geteuid() == 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(2);
    const std::string failed = work();
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    _exit(failed.empty() ? 0 : 1);
}

int waitFor(pid_t kid) {
    int status = -1;
    if (waitpid(kid, &status, 0) != kid) return -1;
    return status;
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(base.path().empty());
        ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
        const auto install = runShell(base.path(), "'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix '" +
                                                       (base.path() + "/prefix") + "'");
        ASSERT_EQ(install.second, 0) << install.first;
        tools = base.path() + "/prefix/lib/vorn";
        for (const char* file : {"vornexe", "libvornplat.so", "vornk3.so", "kestk.so", "dask.so", "vorna3.so",
                                 "vornb3.so", "vornm3.so", "vornc3.so", "kesta3.so", "pirla3.so", "vorn.dl", "declare.def"})
            ASSERT_TRUE(fs::is_regular_file(tools / file)) << file;
        // Without root the tool directory is made read-only for this user.
        if (geteuid() != 0) fs::permissions(tools, fs::perms::owner_write, fs::perm_options::remove);
        tmp = base.path() + "/tmp";
        fs::create_directory(tmp);
        ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
        // What the users' runs need of the build and source trees, read here
        // or copied beside them: those trees may lie in a folder that only
        // their owner can enter.
        for (const char* design : examples)
            expected[design] = lfLines(readFile(fs::path(E2E_EXPECTED) / "examples" / (std::string(design) + ".so")));
        shim = base.path() + "/" + fs::path(VORN_SIGNAL_SHIM).filename().string();
        fs::copy_file(VORN_SIGNAL_SHIM, shim);
    }
    void TearDown() override {
        if (!tools.empty()) fs::permissions(tools, fs::perms::owner_write, fs::perm_options::add);
    }

    // A folder of the user's own with copies of the examples.
    fs::path userFolder(const std::string& name, uid_t uid) {
        const fs::path dir = base.path() + "/" + name;
        fs::create_directory(dir);
        for (const char* design : examples)
            for (const char* ext : {".pld", ".si"})
                fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(design) + ext), dir / (std::string(design) + ext));
        if (geteuid() == 0) {
            for (const auto& e : fs::recursive_directory_iterator(dir)) {
                EXPECT_EQ(lchown(e.path().c_str(), uid, uid), 0);
            }
            EXPECT_EQ(lchown(dir.c_str(), uid, uid), 0);
        }
        return dir;
    }

    // The launcher's command of the installed tools for a design of dir.
    std::string command(const std::string& mode, const fs::path& dir, const std::string& design,
                        const std::string& options) const {
        return "TMPDIR='" + tmp.string() + "' '" + (tools / "vornexe").string() + "' " + mode + " '" +
               tools.string() + "/' '" + (dir / (design + ".pld")).string() + "' " + options + " '' '" +
               (tools / "vorn.dl").string() + "'";
    }

    // Compiles and simulates every example in dir, twice; an empty text
    // when each run succeeds and each simulation listing is the expected one.
    std::string compileAndSimulate(const fs::path& dir) const {
        for (int round = 0; round < 2; ++round)
            for (const char* design : examples) {
                const auto compiled = runShell(dir, command("RUNCOMPILE", dir, design, "lja"));
                if (compiled.second != 0) return std::string(design) + ": " + compiled.first;
                const auto simulated = runShell(dir, command("RUNSIMULATE", dir, design, "lj"));
                if (simulated != std::pair<std::string, int>{"Success.\n", 0})
                    return std::string(design) + ": " + simulated.first;
                const std::string so = afterHead(lfLines(readFile(dir / (std::string(design) + ".so"))));
                if (so != expected.at(design))
                    return std::string(design) + ": another listing\n" + so;
            }
        return "";
    }

    TempDir base;
    fs::path tools, tmp, shim;
    std::map<std::string, std::string> expected;   // each example's simulation listing
};

TEST_F(Installed, TwoUsersCompileAndSimulateAtOnceAndTheToolDirectoryStaysAsItWas) {
    const auto before = listing(tools);
    const fs::path first = userFolder("first", 65534), second = userFolder("second", 65533);
    const pid_t a = startAs(65534, [&] { return compileAndSimulate(first); });
    const pid_t b = startAs(65533, [&] { return compileAndSimulate(second); });
    const int statusA = waitFor(a), statusB = waitFor(b);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << statusA;
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;
    for (const fs::path& dir : {first, second})
        for (const char* design : examples)
            for (const char* ext : {".lst", ".jed", ".abs", ".so", ".wo"})
                EXPECT_TRUE(fs::exists(dir / (std::string(design) + ext))) << dir << " " << design << ext;
    EXPECT_EQ(listing(tools), before);
    EXPECT_EQ(listing(tmp), (std::map<std::string, std::string>{}));
}

// Killed (SIGKILL, which removes nothing) as pass C creates its outputs:
// the tool directory is as it was, the run's directory stays under TMPDIR
// with the job's files, and the next run removes it.
TEST_F(Installed, AKilledRunLeavesNothingInTheToolDirectory) {
    const auto before = listing(tools);
    const fs::path dir = userFolder("user", 65534);
    const std::string preload = "VORN_SIGNAL_ON_CREATE=9:3:.vorn LD_PRELOAD='" + shim.string() +
                                "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ";
    const pid_t killed = startAs(65534, [&] {
        const auto run = runShell(dir, preload + command("RUNCOMPILE", dir, "counter", "lja"));
        // the shell gives 128 + 9, or the signal itself when it ran vornexe in its place
        return run.second == 137 || run.second == -1 ? std::string() : "not killed: " + run.first;
    });
    const int status = waitFor(killed);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(listing(tools), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("vornrun", 0), 0u) << left[0];
    EXPECT_FALSE(fs::is_empty(tmp / left[0]));
    const pid_t next = startAs(65534, [&] {
        const auto run = runShell(dir, command("RUNCOMPILE", dir, "counter", "lja"));
        return run.second == 0 ? std::string() : run.first;
    });
    const int nextStatus = waitFor(next);
    EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << nextStatus;
    EXPECT_EQ(listing(tmp), (std::map<std::string, std::string>{}));
    EXPECT_EQ(listing(tools), before);
}

}  // namespace
