// The files a killed run leaves and the commit of outputs: the sweep removes
// only regular files of the runs' own names whose process is gone, and the
// earlier files a commit kept only where that commit renamed every output
// of the folder; a commit that fails keeps every earlier file, also on a
// file system without hard links (link() fails there, as the shim makes it).
#include "files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileshim.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// A process that lives and is another user's for the sweep: with root, the
// sweep runs in a child under uid 65534 (nobody) and this process is the
// other user's; without, pid 1 when kill gives EPERM on it. 0: none here.
pid_t otherUsersProcess() {
    if (geteuid() == 0) return getpid();
    return kill(1, 0) != 0 && errno == EPERM ? 1 : 0;
}

// Both sweeps over dir (pass C's temporaries and the simulator's), run as
// another user when this is root; false when that child failed.
bool sweep(const std::string& dir) {
    auto both = [&] {
        fileRemoveStale(dir, ".vorn", {""});
        fileRemoveStale(dir, "tmpkest", {".im", ".new", ".so", ".wo"});
    };
    if (geteuid() != 0) {
        both();
        return true;
    }
    const pid_t kid = fork();
    if (kid < 0) return false;
    if (kid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        both();
        _exit(0);
    }
    int status = -1;
    return waitpid(kid, &status, 0) == kid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Process ids above any pid_max (at most 4194304) are of no process.
TEST(StaleTemporaries, OnlyTheFilesOfRunsThatAreGoneGo) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the other user removes in it
    const pid_t other = otherUsersProcess();
    const std::string live = std::to_string(other);
    enum Kind { File, Link };
    struct Case {
        std::string name;
        bool goes;
        Kind kind = File;
    };
    std::vector<Case> cases = {
        {".vorn9999999-1", true},        // a dead process of seven digits
        {".vorn4000002-1.bak", false},   // text after <pid>-<n>: a user's file
        {".vorn9999998-1.bak", false},
        {".vorn9999997-3", false, Link},  // a link of that name, and its file
        {"tmpkest9999999-0.im", true},   // the simulator's: its four endings exactly
        {"tmpkest9999999-1.new", true},
        {"tmpkest9999999-2.so", true},
        {"tmpkest9999999-3.wo", true},
        // near names a user may give a file: they stay
        {"tmpkest9999999-0.im~", false},
        {"tmpkest9999999-1", false},
        {"tmpkest3999999-1.pld", false},
        {"tmpkest3999999-1.si", false},
        {"tmpkest3999999-1.abs", false},
        {"tmpkest3999999-1.lst", false},
        {"tmpkest3999999-2.txt", false},
        {"tmpkest3999999-3.IM", false},
        {"tmpkest3999999-3.sow", false},
        {"tmpkest3999999-3.s", false},
        {"tmpkest3999999-3.so.im", false},
        {"tmpkest3999999-3.", false},
        {"tmpkest-3999999-3.so", false},
        // kept files: of a commit that renamed every output of the folder
        // (nothing else of its process here) they go; beside a temporary of
        // their process, pass C's or the simulator's, they and it stay
        {".vornkept9999996-1", true},
        {".vornkept9999995-1", false},
        {".vorn9999995-2", false},
        {".vornkept9999994-1", false},
        {"tmpkest9999994-0.so", false},
    };
    if (other != 0) {
        cases.push_back({".vorn" + live + "-5", false});  // a live run of another user
        cases.push_back({"tmpkest" + live + "-0.new", false});
    }
    // a kept file alone, of a live process of another user (pid 1, root's,
    // for the sweep under nobody)
    if (geteuid() == 0) cases.push_back({".vornkept1-6", false});
    writeFile(dir.file("target"), "a file of the user");
    for (const Case& c : cases) {
        if (c.kind == Link) fs::create_symlink(dir.file("target"), dir.file(c.name));
        else writeFile(dir.file(c.name), c.name);
    }
    ASSERT_TRUE(sweep(dir.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(c.name))), !c.goes);
        if (!c.goes && c.kind == File) {
            EXPECT_EQ(readFile(dir.file(c.name)), c.name);
        }
        if (c.kind == Link) {
            EXPECT_TRUE(fs::is_symlink(dir.file(c.name)));
        }
    }
    EXPECT_EQ(readFile(dir.file("target")), "a file of the user");
    if (other == 0) GTEST_SKIP() << "no process of another user to be seen here: its rows were not run";
}

// Two outputs, decoder.abs and then decoder.jed, each with an earlier file,
// committed with hard links and without: a commit that fails at any step
// (keeping the JEDEC file aside, the first rename, the last) leaves both
// earlier files under their names and no kept file; one that succeeds
// leaves both new files and no kept file.
TEST(FileCommit, AFailedCommitKeepsEveryEarlierFile) {
    struct Case {
        const char* what;
        bool hardLinks;
        const char* refusedFrom;  // the rename from this name fails; null: none
        std::string failed;       // the name fileRenameAll returns
    } cases[] = {
        {"with hard links, all renamed", true, nullptr, ""},
        {"without hard links, all renamed", false, nullptr, ""},
        {"with hard links, the JEDEC file's rename failing", true, "new.jed", "decoder.jed"},
        {"without hard links, the JEDEC file's rename failing", false, "new.jed", "decoder.jed"},
        {"without hard links, the first rename failing", false, "new.abs", "decoder.abs"},
        {"without hard links, the JEDEC file not kept aside", false, "decoder.jed", "decoder.jed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::map<std::string, std::string> earlier = {{"decoder.abs", "the earlier absolute file"},
                                                            {"decoder.jed", "the earlier fuse map"}};
        for (const auto& [name, text] : earlier) writeFile(dir.file(name), text);
        writeFile(dir.file("new.abs"), "a new absolute file");
        writeFile(dir.file("new.jed"), "a new fuse map");
        const std::string refused = c.refusedFrom ? dir.file(c.refusedFrom) : "";
        fileshim::noHardLinks = !c.hardLinks;
        fileshim::onRename = [&](const char* from, const char*) { return from == refused; };
        const std::string failed = fileRenameAll(
            {{dir.file("new.abs"), dir.file("decoder.abs")}, {dir.file("new.jed"), dir.file("decoder.jed")}});
        fileshim::onRename = nullptr;
        fileshim::noHardLinks = false;
        EXPECT_EQ(failed, c.failed.empty() ? "" : dir.file(c.failed));
        if (c.failed.empty()) {
            EXPECT_EQ(readFile(dir.file("decoder.abs")), "a new absolute file");
            EXPECT_EQ(readFile(dir.file("decoder.jed")), "a new fuse map");
        } else {
            for (const auto& [name, text] : earlier) EXPECT_EQ(readFile(dir.file(name)), text) << name;
        }
        EXPECT_EQ(filesStartingWith(dir.path(), ".vornkept"), std::vector<std::string>{});
    }
}

}  // namespace
