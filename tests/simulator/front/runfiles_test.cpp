// The files of a run through the entries: inputs that are no regular file
// or too large are refused without waiting, a listing that cannot be
// written whole fails the run, listings replace links and stay the earlier
// ones when a run fails before its input, a full disk or an interrupt
// leaves no temporary and no partial output, and names with a ':' are the
// compiler's names.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "fileshim.h"
#include "sim_fixture.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

const std::string demoJed = "\2demo*QP20*G0*F0*C0000\n*\3" "0000";

// Each input of a run (with option j the JEDEC file too) or the device library as a directory, a FIFO or a
// link to /dev/zero, an input as a sparse file one byte beyond its bound:
// refused at once with its name, in both builds. A FIFO would block the
// open and /dev/zero would be read without end, so the test ends itself
// should a run wait.
TEST_F(SimRun, InputsThatAreNoRegularFile) {
    const std::string notRegular = " (not a regular file)";
    const std::string opening = "[0001sa] could not open:  ", reading = "[0023sa] could not read file:  ";
    auto sparse = [](long long size) {
        return [size](const fs::path& p) {
            writeFile(p, "");
            fs::resize_file(p, static_cast<uintmax_t>(size));
        };
    };
    struct Case {
        const char* input;
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string message;  // before the input's path
        std::string why;      // after it
    };
    std::vector<Case> cases;
    for (const char* input : {"design.si", "design.abs", "demo.jed", "lib.dl"}) {
        cases.push_back({input, "a directory", [](const fs::path& p) { fs::create_directory(p); }, opening, notRegular});
        cases.push_back({input, "a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, opening, notRegular});
        cases.push_back({input, "a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                         opening, notRegular});
    }
    cases.push_back({"design.si", "67108865 bytes", sparse((1LL << 26) + 1), reading, " (larger than 67108864 bytes)"});
    cases.push_back(
        {"design.abs", "268435457 bytes", sparse((1LL << 28) + 1), reading, " (larger than 268435456 bytes)"});
    cases.push_back({"demo.jed", "67108865 bytes", sparse((1LL << 26) + 1), reading, " (larger than 67108864 bytes)"});
    alarm(120);
    for (const SimBuild& build : simBuilds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(build.entry) + ": " + c.input + " as " + c.what);
            useBuild(build);
            writeSi(std::string(simHeader) + "order: a;\nvectors:\n0\n");
            writeFile(dir / "demo.jed", demoJed);
            fs::remove(dir / c.input);
            c.make(dir / c.input);
            library = std::string(c.input) == "lib.dl" ? (dir / c.input).string() : VORN_TEST_LIBRARY_FILE;
            EXPECT_EQ(run("lj"), 1);
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().back(), c.message + (dir / c.input).string() + c.why);
        }
    }
    alarm(0);
}

// The input is read whole as it is opened: CR LF and a lone CR end its
// lines as LF does, so the listings are the same.
TEST_F(SimRun, InputLineEnds) {
    const std::string si = std::string(simHeader) + "order: a, b;\nvectors:\n01\n$repeat 2;\n10\n";
    ASSERT_EQ(simulate(si, "l"), 0);
    const std::string wo = readFile(dir / "design.wo");
    for (const char* end : {"\r\n", "\r"}) {
        std::string other = si;
        for (size_t at = 0; (at = other.find('\n', at)) != std::string::npos; at += std::strlen(end))
            other.replace(at, 1, end);
        EXPECT_EQ(simulate(other, "l"), 0) << testing::PrintToString(messages());
        EXPECT_EQ(readFile(dir / "design.wo"), wo);
    }
}

// A listing written onto a full device: the error shows when the stream is
// closed, and the run fails with the listing's name instead of "Success.".
TEST_F(SimRun, ListingOnAFullDisk) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write a listing onto";
    for (const char* listing : {"design.so", "design.wo"}) {
        SCOPED_TRACE(listing);
        fs::remove_all(dir / "design.so");
        fs::remove_all(dir / "design.wo");
        fs::create_symlink("/dev/full", dir / listing);
        EXPECT_EQ(simulate(std::string(simHeader) + "order: a;\nvectors:\n0\n1\n", "l"), 1);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), "[0024sa] could not write file:  " + (dir / listing).string());
    }
}

// A hard link or a symbolic link at a listing's name is replaced by the
// run's listing; the file it led to keeps what it held.
TEST_F(SimRun, LinksAtTheListingsAreReplaced) {
    const std::string precious = "precious\n";
    for (const char* listing : {"design.so", "design.wo"}) {
        for (bool hard : {true, false}) {
            SCOPED_TRACE(std::string(listing) + (hard ? " as a hard link" : " as a symbolic link"));
            fs::remove(dir / "design.so");
            fs::remove(dir / "design.wo");
            writeFile(dir / "other", precious);
            if (hard)
                fs::create_hard_link(dir / "other", dir / listing);
            else
                fs::create_symlink(dir / "other", dir / listing);
            ASSERT_EQ(simulate(std::string(simHeader) + "order: a;\nvectors:\n0\n", "l"), 0);
            EXPECT_EQ(readFile(dir / "other"), precious);
            EXPECT_FALSE(fs::is_symlink(dir / listing));
            EXPECT_EQ(fs::hard_link_count(dir / listing), 1u);
            EXPECT_NE(readFile(dir / listing).find("0"), std::string::npos);
        }
    }
}

// What a run leaves of its listings, over earlier ones or none: once it
// has read its input it delivers them, failed or not (they are its report,
// a fatal message in them); one that fails before that leaves the earlier
// ones as they were, or none at all.
TEST_F(SimRun, ListingsOfFailedRuns) {
    struct Case {
        const char* what;
        const char* remove;   // a file the run does not find, or none
        std::string si;       // after the header items
        int result;
        const char* listed;   // a line the run's .so shows; none: the run leaves no listing
    };
    const Case cases[] = {
        {"a run that succeeds", nullptr, "order: a;\nvectors:\n0\n", 0, "0001: 0"},
        {"a value beyond the columns", nullptr, "order: a, b;\nvectors:\n01 1\n", 1,
         "[0013sa] excessive test value:  1"},
        {"a fatal error in the input", nullptr, "order: a, nosuch;\n", 1, "[0011sa] unknown symbol:  nosuch"},
        {"no absolute file", "design.abs", "order: a;\nvectors:\n0\n", 1, nullptr},
        {"no simulation input", "design.si", "order: a;\nvectors:\n0\n", 1, nullptr},
    };
    const std::string so = "the listing of an earlier run", wo = "#WAVEFORM of an earlier run";
    for (const Case& c : cases) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? " over earlier listings" : ""));
            writeAbs(simDefaultAbs);
            fs::remove(dir / "design.so");
            fs::remove(dir / "design.wo");
            if (earlier) {
                writeFile(dir / "design.so", so);
                writeFile(dir / "design.wo", wo);
            }
            writeSi(std::string(simHeader) + c.si);
            if (c.remove) fs::remove(dir / c.remove);
            EXPECT_EQ(run("l"), c.result);
            EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
            if (c.listed) {
                EXPECT_NE(readFile(dir / "design.so").find(c.listed), std::string::npos) << readFile(dir / "design.so");
                EXPECT_EQ(readFile(dir / "design.wo").substr(0, 9), "#WAVEFORM");
                EXPECT_NE(readFile(dir / "design.wo"), wo);
            } else {
                EXPECT_EQ(fs::exists(dir / "design.so"), earlier);
                EXPECT_EQ(fs::exists(dir / "design.wo"), earlier);
                if (earlier) {
                    EXPECT_EQ(readFile(dir / "design.so"), so);
                    EXPECT_EQ(readFile(dir / "design.wo"), wo);
                }
            }
        }
    }
}

// A disk that fills up, swept page by page from no free page to room for
// the whole run: each run either succeeds or fails with its message. A
// failed one leaves the JEDEC file as it was and no temporary of its own;
// its listings are the earlier ones, or (once its input was read and they
// could be written whole) its own, which end with the message.
TEST_F(SimRun, AFullDiskKeepsTheEarlierFiles) {
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs could be mounted";
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string abs = readFile(dir / "design.abs");
    const std::string si = std::string(simHeader) + "order: a, b;\nvectors:\n$repeat 400;\n01\n";
    const std::string so = "the listing of an earlier run", wo = "#WAVEFORM of an earlier run";
    bool succeeded = false;
    for (long room = 0; !succeeded && room <= 256 * 1024; room += 4096) {
        SCOPED_TRACE(std::to_string(room) + " bytes free");
        const std::vector<fs::path> left(fs::directory_iterator(disk), fs::directory_iterator{});
        for (const fs::path& p : left) fs::remove(p);
        writeFile(disk / "design.abs", abs);
        writeFile(disk / "design.si", si);
        writeFile(disk / "demo.jed", demoJed);
        writeFile(disk / "design.so", so);
        writeFile(disk / "design.wo", wo);
        struct statvfs vfs;
        ASSERT_EQ(statvfs(disk.c_str(), &vfs), 0);
        const long long free = static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
        if (free > room) writeFile(disk / "fill", std::string(static_cast<size_t>(free - room), '\0'));
        const int result = runWith((disk / "design.pld").string(), "lj");
        fs::remove(disk / "fill");
        EXPECT_EQ(filesStartingWith(disk, "tmpkest"), std::vector<std::string>{});
        if (result == 0) {
            succeeded = true;
            EXPECT_NE(readFile(disk / "demo.jed").find("QV400"), std::string::npos);
            EXPECT_NE(readFile(disk / "design.so").find("0400: 01"), std::string::npos);
            break;
        }
        ASSERT_FALSE(messages().empty()) << result << "\n" << readFile(disk / "design.so");
        const std::string last = messages().back();
        const bool named = last.rfind("[0024sa] could not write file:  ", 0) == 0 ||
                           last.rfind("[0001sa] could not open:  ", 0) == 0;
        EXPECT_TRUE(named) << last;
        EXPECT_EQ(readFile(disk / "demo.jed"), demoJed);
        const std::string listed = lfLines(readFile(disk / "design.so"));
        if (listed == so) {
            EXPECT_EQ(readFile(disk / "design.wo"), wo);
        } else {
            EXPECT_EQ(listed.substr(listed.size() - last.size() - 1), last + "\n");
            EXPECT_EQ(readFile(disk / "design.wo").substr(0, 9), "#WAVEFORM");
        }
    }
    EXPECT_TRUE(succeeded);
}

// SIGINT, SIGTERM and SIGHUP while a run with option j writes its vectors:
// the run's temporaries (its copy of the JEDEC file, its listings) are
// removed, the JEDEC file and the listings of an earlier run keep what
// they held, and the process ends by the signal. The child blocks on its
// echo of the vectors (option v) once the test stops reading it, so the
// signal always comes in the middle of the run.
TEST_F(SimRun, AnInterruptedRunLeavesNothingBehind) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::to_string(sig) + (earlier ? " over earlier listings" : ""));
            fs::remove(dir / "design.so");
            fs::remove(dir / "design.wo");
            if (earlier) {
                writeFile(dir / "design.so", "the listing of an earlier run");
                writeFile(dir / "design.wo", "#WAVEFORM of an earlier run");
            }
            writeFile(dir / "demo.jed", demoJed);
            writeSi(std::string(simHeader) + "order: a, b;\nvectors:\n$repeat 200000;\n01\n");
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            const pid_t kid = fork();
            ASSERT_GE(kid, 0);
            if (kid == 0) {
                close(out[0]);
                dup2(out[1], STDOUT_FILENO);
                run("jlv");
                _exit(0);
            }
            close(out[1]);
            // The first vector line: the copy and the listings exist by then.
            std::string seen;
            char buf[256];
            for (ssize_t n; seen.find("0001:") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;)
                seen.append(buf, static_cast<size_t>(n));
            ASSERT_NE(seen.find("0001:"), std::string::npos) << seen;
            EXPECT_EQ(filesStartingWith(dir, "tmpkest").size(), 3u);
            kill(kid, sig);
            int status = 0;
            ASSERT_EQ(waitpid(kid, &status, 0), kid);
            close(out[0]);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
            EXPECT_EQ(fs::exists(dir / "design.so"), earlier);
            EXPECT_EQ(fs::exists(dir / "design.wo"), earlier);
            if (earlier) {
                EXPECT_EQ(readFile(dir / "design.so"), "the listing of an earlier run");
                EXPECT_EQ(readFile(dir / "design.wo"), "#WAVEFORM of an earlier run");
            }
            EXPECT_EQ(readFile(dir / "demo.jed"), demoJed);
        }
    }
}

// A run ended by SIGKILL removes nothing: its copy of the JEDEC file and its
// two listings stay under their temporary names, the files under the real
// names keep what they held. The next run in the folder removes them, as
// their process no longer exists; the temporary of a live process (pid 1)
// and a file that only begins like one stay.
TEST_F(SimRun, AKilledRunsTemporariesGoWithTheNextRun) {
    writeFile(dir / "design.so", "the listing of an earlier run");
    writeFile(dir / "demo.jed", demoJed);
    writeFile(dir / "tmpkest1-0.im", "a live process's copy");
    writeFile(dir / "tmpkest-notes.txt", "no temporary");
    writeSi(std::string(simHeader) + "order: a, b;\nvectors:\n$repeat 200000;\n01\n");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        run("jlv");
        _exit(0);
    }
    close(out[1]);
    std::string seen;
    char buf[256];
    for (ssize_t n; seen.find("0001:") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;)
        seen.append(buf, static_cast<size_t>(n));
    ASSERT_NE(seen.find("0001:"), std::string::npos) << seen;
    kill(kid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    close(out[0]);
    const std::string tag = "tmpkest" + std::to_string(kid) + "-0";
    const std::vector<std::string> live = {"tmpkest-notes.txt", "tmpkest1-0.im"};
    std::vector<std::string> left = {tag + ".im", tag + ".so", tag + ".wo"};
    left.insert(left.begin(), live.begin(), live.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), left);
    EXPECT_EQ(readFile(dir / "design.so"), "the listing of an earlier run");
    EXPECT_EQ(readFile(dir / "demo.jed"), demoJed);
    writeSi(std::string(simHeader) + "order: a, b;\nvectors:\n01\n");
    EXPECT_EQ(run("jl"), 0) << testing::PrintToString(messages());
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), live);
    EXPECT_EQ(readFile(dir / "tmpkest1-0.im"), "a live process's copy");
}

// A run killed (SIGKILL) during its commit, which renames the .so, the .wo
// and the JEDEC file last: at the JEDEC file's rename both listings are
// this run's and the JEDEC file the earlier one, and what the run kept and
// its new JEDEC file stay through the next run; killed after the renames,
// every file is this run's and the next run removes the kept files.
TEST_F(SimRun, WhatAKillDuringTheCommitLeaves) {
    const std::map<std::string, std::string> earlier = {{"design.so", "the listing of an earlier run"},
                                                        {"design.wo", "the waveform of an earlier run"},
                                                        {"demo.jed", demoJed}};
    struct Case {
        const char* what;
        bool atJedecRename;  // else at the first kept file's removal
        std::map<std::string, bool> renewed;
        size_t temps;
        bool sweptNext;
    } cases[] = {
        {"at the JEDEC file's rename", true, {{"design.so", true}, {"design.wo", true}, {"demo.jed", false}}, 1,
         false},
        {"after the renames", false, {{"design.so", true}, {"design.wo", true}, {"demo.jed", true}}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : earlier) writeFile(dir / name, text);
        writeSi(std::string(simHeader) + "order: a, b;\nvectors:\n01\n");
        static bool atJedec;
        atJedec = c.atJedecRename;
        const pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            fileshim::onRename = [](const char*, const char* to) {
                if (atJedec && fs::path(to).filename() == "demo.jed") raise(SIGKILL);
                return false;
            };
            fileshim::onUnlink = [](const char* name, const char*) {
                if (!atJedec && fs::path(name).filename().string().rfind(".vornkept", 0) == 0) raise(SIGKILL);
                return false;
            };
            run("jl");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        for (const auto& [name, renewed] : c.renewed) EXPECT_EQ(readFile(dir / name) != earlier.at(name), renewed) << name;
        const std::string pid = std::to_string(kid);
        const std::vector<std::string> kept = filesStartingWith(dir, ".vornkept" + pid + "-"),
                                        temps = filesStartingWith(dir, "tmpkest" + pid + "-");
        EXPECT_EQ(kept.size(), 3u);
        EXPECT_EQ(temps.size(), c.temps) << testing::PrintToString(temps);
        EXPECT_EQ(run("jl"), 0) << testing::PrintToString(messages());
        std::vector<std::string> left = kept, now = filesStartingWith(dir, ".vornkept" + pid + "-");
        left.insert(left.end(), temps.begin(), temps.end());
        for (const std::string& t : filesStartingWith(dir, "tmpkest" + pid + "-")) now.push_back(t);
        EXPECT_EQ(now, c.sweptNext ? std::vector<std::string>{} : left);
        for (const std::string& f : left) fs::remove(dir / f);
    }
}

// A ':' in the source's name belongs to the name: the absolute file, the
// listings and (option n) the JEDEC file are named after cnt:v2, as pass C
// names its outputs, in both builds.
TEST_F(SimRun, AColonInTheSourceName) {
    for (const SimBuild& build : simBuilds) {
        SCOPED_TRACE(build.entry);
        useBuild(build);
        fs::rename(dir / "design.abs", dir / "cnt:v2.abs");
        writeSi(std::string(simHeader) + "order: a;\nvectors:\n0\n", "cnt:v2.si");
        writeFile(dir / "cnt:v2.jed", demoJed);
        EXPECT_EQ(runWith((dir / "cnt:v2.pld").string(), "ljn"), 0) << testing::PrintToString(messages());
        EXPECT_TRUE(fs::exists(dir / "cnt:v2.so"));
        EXPECT_TRUE(fs::exists(dir / "cnt:v2.wo"));
        EXPECT_NE(readFile(dir / "cnt:v2.jed").find("QV1"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "v2.so"));
    }
}

}  // namespace
