// The files of a run through the entries: inputs that are no regular file
// or too large are refused without waiting, a listing that cannot be
// written whole fails the run, an interrupt leaves no temporary and no
// partial output, and names with a ':' are the compiler's names.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "sim_fixture.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

const std::string demoJed = "\2demo*QP20*G0*F0*C0000\n*\3ABCD";

// Either input of a run as a directory, a FIFO, a link to /dev/zero or a
// sparse file one byte beyond its bound: refused at once with its name, in
// both builds. A FIFO would block the open and /dev/zero would be read
// without end, so the test ends itself should a run wait.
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
    for (const char* input : {"design.si", "design.abs"}) {
        cases.push_back({input, "a directory", [](const fs::path& p) { fs::create_directory(p); }, opening, notRegular});
        cases.push_back({input, "a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, opening, notRegular});
        cases.push_back({input, "a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                         opening, notRegular});
    }
    cases.push_back({"design.si", "67108865 bytes", sparse((1LL << 26) + 1), reading, " (larger than 67108864 bytes)"});
    cases.push_back(
        {"design.abs", "268435457 bytes", sparse((1LL << 28) + 1), reading, " (larger than 268435456 bytes)"});
    alarm(120);
    for (const SimBuild& build : simBuilds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(build.entry) + ": " + c.input + " as " + c.what);
            useBuild(build);
            writeSi(std::string(simHeader) + "order: a;\nvectors:\n0\n");
            fs::remove(dir / c.input);
            c.make(dir / c.input);
            EXPECT_EQ(run("l"), 1);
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

// SIGINT, SIGTERM and SIGHUP while a run with option j writes its vectors:
// the run's temporary and its listings are removed, the JEDEC file keeps
// what it held, and the process ends by the signal. The child blocks on
// its echo of the vectors (option v) once the test stops reading it, so
// the signal always comes in the middle of the run.
TEST_F(SimRun, AnInterruptedRunLeavesNothingBehind) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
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
        EXPECT_EQ(filesStartingWith(dir, "tmpkest").size(), 1u);
        kill(kid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        close(out[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir / "design.so"));
        EXPECT_FALSE(fs::exists(dir / "design.wo"));
        EXPECT_EQ(readFile(dir / "demo.jed"), demoJed);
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
