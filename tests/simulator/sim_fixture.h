// Calls a simulator build as the simulate driver would: the library loaded
// with dlopen, the simulation input written as <base>.si in a temporary
// directory that is the current directory, the list box read back.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "abswriter.h"
#include "passlibrary.h"
#include "window.h"

using Lines = std::vector<std::string>;

struct SimBuild {
    const char* path;
    const char* entry;
};
inline const SimBuild simBuilds[] = {{KESTA3_PATH, "KestaProc"}, {PIRLA3_PATH, "PirlaProc"}};

// The head of a design on the part whose header texts agree with simHeader.
// Its JEDEC files are written by the tests, not by pass C: the header says
// the design has no fuse map of pass C, so option j writes vectors into
// whatever file stands under its name (jedentry_test compares the contents).
inline std::string simAbsHead(const std::string& part) {
    return absHead(part, {"demo", "1", "1", "1", "d", "c", "a", "l"}, "mapkind=2");
}

// The compiled design of most tests: inputs of the p16l8 under every name
// the language tests write (bound to the pin's input record where the pin
// has one), and the header texts of simHeader.
inline const std::string simDefaultAbs = simAbsHead("p16l8") + R"(
symbol a pin=2 type=2 flags=0x80 lin=2
symbol b pin=3 type=2 flags=0x80 lin=3
symbol q3 pin=4 type=2 flags=0x80 lin=4
symbol q2 pin=5 type=2 flags=0x80 lin=5
symbol q1 pin=6 type=2 flags=0x80 lin=6
symbol q0 pin=7 type=2 flags=0x80 lin=7
symbol x7 pin=8 type=2 flags=0x80 lin=8
symbol x6 pin=9 type=2 flags=0x80 lin=9
symbol x5 pin=11 type=2 flags=0x80 lin=11
symbol x4 pin=1 type=2 flags=0x80 lin=1
symbol y1 pin=13 type=2 flags=0x80 lin=12
symbol y2 pin=14 type=2 flags=0x80 lin=13
symbol h pin=15 type=2 flags=0x80 lin=14
symbol A1 pin=16 type=2 flags=0x80 lin=15
symbol a1 pin=16 type=2 flags=0x80 lin=15
symbol 1A pin=17 type=2 flags=0x80 lin=16
symbol 1A2 pin=18 type=2 flags=0x80 lin=17
symbol 007 pin=19 type=2 flags=0x80
symbol c1 pin=12 type=2 flags=0x80
symbol c2 pin=12 type=2 flags=0x80
symbol c3 pin=12 type=2 flags=0x80
symbol c4 pin=12 type=2 flags=0x80
symbol x pin=12 type=2 flags=0x80
symbol y pin=12 type=2 flags=0x80
end
)";
// Header items that agree with simAbsHead, on one line.
inline const char* const simHeader = "name demo; partno 1; rev 1; date 1; designer d; company c; assy a; location l;\n";

class SimRun : public PassLibraryTest {
protected:
    void loadBuild(const SimBuild& build) {
        load(build.path, build.entry, "vorn-sim");
        writeAbs(simDefaultAbs);
    }
    void SetUp() override { loadBuild(simBuilds[0]); }
    // Another build in a fresh directory, within one test.
    void useBuild(const SimBuild& build) {
        TearDown();
        lib = nullptr;
        list = status = nullptr;
        dir.clear();
        cwd.clear();
        loadBuild(build);
    }

    static void writeSi(const std::string& text, const std::string& name = "design.si") {
        std::ofstream(name, std::ios::binary) << text;
    }
    static void writeAbs(const std::string& text, const std::string& name = "design.abs") {
        absWriteFile(name, text);
    }

    // The slots of the simulate driver; the source path as given.
    int runWith(const std::string& sourcePath, const std::string& options = "", int count = 9) {
        std::vector<std::string> slots = {"kesta", dir.string() + "/", library, "", device,
                                          sourcePath, options, "serial", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        return entry(list, status, count, argv.data());
    }
    int run(const std::string& options = "") { return runWith(dir.string() + "/design.pld", options); }
    // Writes the input and runs it.
    int simulate(const std::string& si, const std::string& options = "") {
        writeSi(si);
        return run(options);
    }
    Lines messages() const { return ListBoxLines(list); }
    // The messages with the run's directory taken off the file names that
    // begin them (a fatal message names the input line it stands on).
    Lines localMessages() const {
        Lines m = messages();
        const std::string here = dir.string() + "/";
        for (std::string& line : m)
            if (line.starts_with(here)) line.erase(0, here.size());
        return m;
    }

    std::string device = "&";  // argument slot 4
    std::string library = VORN_TEST_LIBRARY_FILE;  // argument slot 2
};
