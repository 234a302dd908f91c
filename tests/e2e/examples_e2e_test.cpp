// The bundled examples as a user runs them: vornexe compiles each design
// through the compile driver (options l and a) and simulates it through the
// simulate driver with the example's .si; the listings equal expected files.
// Runs at once in one directory, and runs interrupted as they create their
// files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jedutil.h"
#include "launch.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// The examples' expected listings.
const fs::path expected = fs::path(E2E_EXPECTED) / "examples";

TEST(Examples, CompileAndSimulateThroughTheLauncher) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    for (const char* design : {"decoder", "counter", "sequencer", "shifter", "lights", "selector", "busport", "updown"}) {
        SCOPED_TRACE(design);
        for (const char* ext : {".pld", ".si"})
            fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(design) + ext), dir / (std::string(design) + ext));
        const std::string source = (dir / (std::string(design) + ".pld")).string();
        const std::string tail = std::string(1, '\'') + tools.string() + "/' '" + source + "' ";
        const auto compiled = runVornexe(dir, "RUNCOMPILE " + tail + "la '' '" + (tools / "vorn.dl").string() + "'");
        EXPECT_EQ(compiled.second, 0) << compiled.first;
        ASSERT_TRUE(fs::exists(dir / (std::string(design) + ".abs"))) << compiled.first;
        const auto simulated = runVornexe(dir, "RUNSIMULATE " + tail + "l '' '" + (tools / "vorn.dl").string() + "'");
        EXPECT_EQ(simulated.first, "Success.\n");
        EXPECT_EQ(simulated.second, 0);
        // The listing after its head (program, input and creation date).
        const std::string so = lfLines(readFile(dir / (std::string(design) + ".so")));
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = so.find('\n', at) + 1;
        expectFile(so.substr(at), expected / (std::string(design) + ".so"));
        expectFile(lfLines(readFile(dir / (std::string(design) + ".wo"))), expected / (std::string(design) + ".wo"));
    }
    // A wrong expected value: the vector line, the caret under its column
    // and message 19 in the .so, "#E 0019" in the .wo, and the run fails,
    // its output saying how many vectors failed and where they are listed.
    std::string si = readFile(dir / "decoder.si");
    si.replace(si.find("'40' 1 0  LLLL"), 14, "'40' 1 0  HLLL");
    writeFile(dir / "decoder.si", si);
    const std::string tail = std::string(1, '\'') + tools.string() + "/' '" + (dir / "decoder.pld").string() + "' ";
    const auto failed = runVornexe(dir, "RUNSIMULATE " + tail + "l '' '" + (tools / "vorn.dl").string() + "'");
    EXPECT_EQ(failed.first, "1 of 11 vectors failed, listed in " + (dir / "decoder.so").string() +
                                "\nUnexpected termination!\n");
    EXPECT_EQ(failed.second, 1);
    const std::string so = lfLines(readFile(dir / "decoder.so"));
    EXPECT_NE(so.find("0003: 01000000  10  LLLL\n                    ^\n[0019sa] user expected (H) for rom_cs\n"),
              std::string::npos)
        << so;
    EXPECT_NE(lfLines(readFile(dir / "decoder.wo")).find("#V 0003 0100000010LLLL\n#E 0019 H rom_cs\n"),
              std::string::npos);
}

// The GAL examples, one a mode, compiled for the device that chooses the
// mode: the JEDEC file names the mode device, and jedutil decodes it to the
// design's equations (held in an expected file). The p16r8's shifter beside
// them: every output active low, as its comment says, so each pin's
// equation is its signal's, the active-low pins it reads written /rfN.
TEST(Examples, GalExamplesTakeTheirModeAndDecodeToTheirDesigns) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    struct Case {
        const char* design;
        const char* mode;
        const char* part;
    } cases[] = {{"selector", "g16v8s", "GAL16V8"},
                 {"busport", "g20v8ma", "GAL20V8"},
                 {"updown", "g16v8ms", "GAL16V8"},
                 {"shifter", "p16r8", "PAL16R8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(c.design) + ".pld"), dir / (std::string(c.design) + ".pld"));
        const std::string source = (dir / (std::string(c.design) + ".pld")).string();
        const auto compiled = runVornexe(dir, "RUNCOMPILE '" + tools.string() + "/' '" + source + "' j '' '" +
                                                   (tools / "vorn.dl").string() + "'");
        ASSERT_EQ(compiled.second, 0) << compiled.first;
        const fs::path jed = dir / (std::string(c.design) + ".jed");
        EXPECT_NE(readFile(jed).find("\nDevice          " + std::string(c.mode) + " "), std::string::npos);
        const JedutilView view = jedutilView(jed.string(), c.part);
        ASSERT_EQ(view.status, 0) << view.err;
        EXPECT_EQ(view.err, "");
        expectFile(jedutilEquations(view.out), expected / (std::string(c.design) + ".eq"));
    }
}

// A message of pass B about an equation names the equation's first source
// line: in the file(line) form with option q, after the listing's path, and
// in the bracket form in the listing.
TEST(Examples, PassBNamesTheLineOfTheEquation) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    // Pin 19 of the p16l8 has no column in the array: reading it is error 14.
    writeFile(dir / "e14.pld",
              "Name e14; Partno E14; Revision 01; Date 12/16/26; Designer Vorn; Company Vorn;\n"
              "Assembly none; Location none; Device p16l8;\n"
              "\n"
              "PIN [1..3] = [a, b, c];\n"
              "PIN 19 = y;\n"
              "PIN 18 = z;\n"
              "y = a & b;\n"
              "z = c\n"
              "  & y;\n");
    const std::string tail = std::string(1, '\'') + tools.string() + "/' '" + (dir / "e14.pld").string() + "' ";
    const std::string lst = (dir / "e14.lst").string();
    const std::string error = "[0014vb] :pin/node 19 invalid input:  y\n";
    for (const char* options : {"q", "lq"}) {
        SCOPED_TRACE(options);
        fs::remove(lst);
        const auto run = runVornexe(dir, "RUNCOMPILE " + tail + options + " '' '" + (tools / "vorn.dl").string() + "'");
        EXPECT_EQ(run.first, lst + "(8) : Error " + error + "Unexpected termination!\n");
        EXPECT_EQ(run.second, 1);
    }
    EXPECT_NE(lfLines(readFile(lst)).find("\n[0014vb] pin/node 19 invalid input:  y\n"), std::string::npos)
        << readFile(lst);
}

// As a user types it: the tool directory without its closing '/' and the
// device name in capitals, which the source's DEVICE item may be too.
TEST(Examples, ToolDirectoryWithoutSeparatorAndDeviceNameInCapitals) {
    TempDir work;
    const fs::path dir = work.path();
    for (const char* ext : {".pld", ".si"})
        fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string("counter") + ext), dir / (std::string("counter") + ext));
    const fs::path tools = copyToolDir(dir);
    const std::string tail = std::string(1, '\'') + tools.string() + "' '" + (dir / "counter.pld").string() + "' ";
    const std::string lib = " '" + (tools / "vorn.dl").string() + "'";
    const auto compiled = runVornexe(dir, "RUNCOMPILE " + tail + "la P22V10" + lib);
    EXPECT_EQ(compiled.second, 0) << compiled.first;
    EXPECT_TRUE(fs::exists(dir / "counter.abs")) << compiled.first;
    const auto simulated = runVornexe(dir, "RUNSIMULATE " + tail + "l P22V10" + lib);
    EXPECT_EQ(simulated.first, "Success.\n");
    EXPECT_EQ(simulated.second, 0);
}

// A JEDEC file without what changes from run to run (the creation time in
// its header and so the transmission checksum), after checking that
// checksum: the fuse rows and the test vectors.
std::string jedecBody(const std::string& jed) {
    const size_t stx = jed.find('\2'), etx = jed.find('\3');
    if (stx == std::string::npos || etx == std::string::npos || jed.size() != etx + 5) return "cut: " + jed;
    unsigned sum = 0;
    for (size_t i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(jed[i]) & 127;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", sum & 0xffff);
    if (jed.substr(etx + 1) != hex) return "bad checksum: " + jed;
    return jed.substr(jed.find('*', stx), etx - jed.find('*', stx));
}

// Four designs compiled (option j) and simulated with their vectors written
// into their JEDEC files (option j), each pipeline round after round at
// once in one directory: every run says "Success." and every JEDEC file is
// whole and the design's own, as a run alone writes it; no temporary stays.
TEST(Examples, PipelinesAtOnceInOneDirectory) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    // decodx: the decoder under another NAME, so another JEDEC file
    const std::map<std::string, std::string> designs = {
        {"decoder", "decoder"}, {"counter", "counter"}, {"sequencer", "sequencer"}, {"decodx", "decoder"}};
    for (const auto& [design, from] : designs) {
        for (const char* ext : {".pld", ".si"}) {
            std::string text = readFile(fs::path(EXAMPLES_DIR) / (from + ext));
            if (design != from) text.replace(text.find("Name     " + from), 9 + from.size(), "Name     " + design);
            writeFile(dir / (design + ext), text);
        }
    }
    const std::string library = std::string(1, '\'') + (tools / "vorn.dl").string() + "'";
    auto pipeline = [&](const std::string& design) {
        const std::string tail = std::string(1, '\'') + tools.string() + "/' '" + (dir / (design + ".pld")).string() + "' ";
        const auto compiled = runVornexe(dir, "RUNCOMPILE " + tail + "lja '' " + library);
        const auto simulated = runVornexe(dir, "RUNSIMULATE " + tail + "lj '' " + library);
        return compiled.first + simulated.first + jedecBody(readFile(dir / (design + ".jed")));
    };
    std::map<std::string, std::string> alone;
    for (const auto& [design, from] : designs) {
        alone[design] = pipeline(design);
        ASSERT_EQ(alone[design].compare(0, 18, "Success.\nSuccess.\n"), 0) << alone[design];
        ASSERT_NE(alone[design].find("*V0001"), std::string::npos) << alone[design];
    }
    constexpr int rounds = 5;
    std::vector<pid_t> kids;
    for (const auto& [design, from] : designs) {
        const pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            for (int round = 0; round < rounds; ++round) {
                const std::string got = pipeline(design);
                if (got != alone.at(design)) {
                    std::fprintf(stderr, "%s, round %d:\n%s\n", design.c_str(), round, got.c_str());
                    _exit(1);
                }
            }
            _exit(0);
        }
        kids.push_back(kid);
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a pipeline saw another's file or a cut one";
    }
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
}

// A compile's listing without what differs from run to run: the creation
// date and the JEDEC file's transmission checksum, which covers its date.
std::string runOf(const std::string& listing) {
    std::string text = std::regex_replace(listing, std::regex("Created [^\r\n]*"), "Created <date>");
    return std::regex_replace(text, std::regex(R"(Transmit Checksum *\([0-9a-fA-F]*\))"), "Transmit <sum>");
}

// The counter example copied into dir, with a copy of the tool directory,
// and the launcher's command that compiles it there with the options.
std::string counterCompile(const fs::path& dir, const std::string& options) {
    const fs::path tools = copyToolDir(dir);
    fs::copy_file(fs::path(EXAMPLES_DIR) / "counter.pld", dir / "counter.pld");
    return "RUNCOMPILE '" + tools.string() + "/' '" + (dir / "counter.pld").string() + "' " + options + " '' '" +
           (tools / "vorn.dl").string() + "'";
}
const std::pair<std::string, int> success{"Success.\n", 0};

// The launcher's command run by that many processes at once: each must
// succeed (one that does not tells what it printed).
void expectEachSucceeds(const fs::path& dir, const std::string& command, int runs) {
    std::vector<pid_t> kids;
    for (int i = 0; i < runs; ++i) {
        const pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            const auto got = runVornexe(dir, command);
            if (got != success) std::fprintf(stderr, "%s\n", got.first.c_str());
            _exit(got == success ? 0 : 1);
        }
        kids.push_back(kid);
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// Simulations of one design at once in one directory: each writes the
// vectors into the JEDEC file under its lock, and one that finds only
// another's vectors written since it read the file replaces them with its
// own, so every run succeeds and the file holds the vectors of one run.
TEST(Examples, SimulationsOfOneDesignAtOnceEachWriteTheirVectors) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    for (const char* ext : {".pld", ".si"})
        fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string("counter") + ext), dir / (std::string("counter") + ext));
    const std::string tail = "'" + tools.string() + "/' '" + (dir / "counter.pld").string() + "' ";
    const std::string library = " '' '" + (tools / "vorn.dl").string() + "'";
    ASSERT_EQ(runVornexe(dir, "RUNCOMPILE " + tail + "lja" + library), success);
    const std::string simulate = "RUNSIMULATE " + tail + "lj" + library;
    ASSERT_EQ(runVornexe(dir, simulate), success);
    const std::string alone = readFile(dir / "counter.jed");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        expectEachSucceeds(dir, simulate, 8);
        EXPECT_EQ(readFile(dir / "counter.jed"), alone);
    }
    EXPECT_EQ(filesStartingWith(dir, "tmpkest"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "counter.jed.lock"));
}

// Compiles of one design at once in one directory: each run writes its
// listing into a copy of the job's own and publishes it whole, so the
// listing is always that of one run (its pass A part, then B, M and C),
// never lines of several.
TEST(Examples, CompilesOfOneDesignAtOnceLeaveTheListingOfOneRun) {
    TempDir work;
    const fs::path dir = work.path();
    const std::string compile = counterCompile(dir, "ljax");
    ASSERT_EQ(runVornexe(dir, compile), success);
    const std::string alone = runOf(readFile(dir / "counter.lst"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        expectEachSucceeds(dir, compile, 8);
        EXPECT_EQ(runOf(readFile(dir / "counter.lst")), alone);
    }
    EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
    EXPECT_EQ(filesStartingWith(dir / "tools", "V"), std::vector<std::string>{});
}

// The listing's name a link to a character device (a terminal, here a
// pseudo-terminal whose other end the test reads): each pass sends the
// device only its own part, so the device gets the listing once, as a file
// of that name holds it: one banner, each pass's lines once.
TEST(Examples, AListingOnACharacterDeviceGetsEachPassOnce) {
    TempDir work;
    const fs::path dir = work.path();
    const std::string compile = counterCompile(dir, "lj");
    ASSERT_EQ(runVornexe(dir, compile), success);
    const std::string inFile = runOf(readFile(dir / "counter.lst"));
    fs::remove(dir / "counter.lst");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << std::strerror(errno);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    // Held open by the test, so the terminal outlives each pass's close;
    // raw, so that what is sent arrives byte for byte.
    const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0) << std::strerror(errno);
    termios raw{};
    tcgetattr(held, &raw);
    cfmakeraw(&raw);
    tcsetattr(held, TCSANOW, &raw);
    fs::create_symlink(slave, dir / "counter.lst");
    // The other end read while the compile writes, so that no pass waits
    // on a full terminal buffer.
    std::string sent;
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        char buf[4096];
        // After the compile: what is still on its way, for at most 5 s.
        for (int idle = 0; idle < 50;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                sent.append(buf, size_t(n));
            } else if (ended) {
                if (sent.size() >= inFile.size()) break;
                ++idle;
            }
        }
    });
    const auto run = runVornexe(dir, compile);
    ended = true;
    reader.join();
    close(held);
    close(master);
    EXPECT_EQ(run, success);
    EXPECT_TRUE(fs::is_symlink(dir / "counter.lst"));
    EXPECT_EQ(runOf(sent), inFile);
    EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
}

// SIGINT, SIGTERM or SIGHUP the moment the compile creates a file of its
// own: VA<id> in the run's directory under TMPDIR, or a temporary (".vorn",
// the process id and a number) beside an output or the listing. Each is
// created with the signals held and noted for removal before they are let
// through, so the run ends by the signal and leaves none of them, nor its
// directory; the outputs of the last good compile stay as they were. The signal is raised by a preloaded shim
// right after the n-th creation of such a name. A signal the process
// ignores (nohup) stays ignored: that compile goes on and succeeds.
TEST(Examples, AnInterruptAsAFileIsCreatedLeavesNoneOfItsFiles) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    fs::copy_file(fs::path(EXAMPLES_DIR) / "counter.pld", dir / "counter.pld");
    const std::string source = (dir / "counter.pld").string(), library = (tools / "vorn.dl").string();
    const std::string toolDir = tools.string() + "/";
    const fs::path runs = dir / "runs";
    fs::create_directory(runs);
    auto compile = [&](const std::string& signalAt, int ignored = 0) {
        const pid_t kid = fork();
        if (kid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(98);
            setenv("TMPDIR", runs.c_str(), 1);
            if (ignored) std::signal(ignored, SIG_IGN);  // as nohup does for SIGHUP
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            if (!signalAt.empty()) {
                setenv("VORN_SIGNAL_ON_CREATE", signalAt.c_str(), 1);
                setenv("LD_PRELOAD", VORN_SIGNAL_SHIM, 1);
                // A sanitized build would refuse a library preloaded before its runtime.
                const char* asan = getenv("ASAN_OPTIONS");
                setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
            }
            execl(VORNEXE, "vornexe", "RUNCOMPILE", toolDir.c_str(), source.c_str(), "ljaxfbctp", "",
                  library.c_str(), static_cast<char*>(nullptr));
            _exit(99);
        }
        int status = 0;
        waitpid(kid, &status, 0);
        return status;
    };
    // Every file but the listing, by name and a hash of its bytes.
    auto outputs = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() != ".lst")
                out[e.path().filename().string()] = std::to_string(std::hash<std::string>{}(readFile(e.path())));
        return out;
    };
    const int good = compile("");
    ASSERT_TRUE(WIFEXITED(good) && WEXITSTATUS(good) == 0) << good;
    const auto last = outputs();
    ASSERT_EQ(last.size(), 8u) << testing::PrintToString(last);  // the source and seven outputs
    struct Case {
        int sig;
        int nth;
        const char* name;
        bool ignored;  // the process ignores the signal (nohup): it ends nothing
    } cases[] = {
        {SIGTERM, 1, "VA", false},    {SIGINT, 1, ".vorn", false},  {SIGHUP, 2, ".vorn", false},
        {SIGTERM, 3, ".vorn", false}, {SIGINT, 4, ".vorn", false},  {SIGHUP, 5, ".vorn", false},
        {SIGTERM, 7, ".vorn", false}, {SIGINT, 9, ".vorn", false},  {SIGHUP, 11, ".vorn", false},
        {SIGHUP, 1, "VA", true},      {SIGHUP, 5, ".vorn", true},   {SIGINT, 3, ".vorn", true},
        {SIGTERM, 9, ".vorn", true},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.sig) + ":" + std::to_string(c.nth) + ":" + c.name;
        SCOPED_TRACE(at + (c.ignored ? " ignored" : ""));
        const int status = compile(at, c.ignored ? c.sig : 0);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
            EXPECT_EQ(filesStartingWith(tools, "V"), std::vector<std::string>{});
            std::set<std::string> names, lastNames;
            for (const auto& [name, hash] : outputs()) names.insert(name);
            for (const auto& [name, hash] : last) lastNames.insert(name);
            EXPECT_EQ(names, lastNames);
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
        EXPECT_EQ(filesStartingWith(tools, ".vorn"), std::vector<std::string>{});
        EXPECT_EQ(filesStartingWith(tools, "V"), std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(runs));
        EXPECT_EQ(outputs(), last);
    }
}

}  // namespace
