// Calls a simulator build as the simulate driver would: the library loaded
// with dlopen, the simulation input written as <base>.si in a temporary
// directory that is the current directory, the list box read back.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "passlibrary.h"
#include "window.h"

using Lines = std::vector<std::string>;

struct SimBuild {
    const char* path;
    const char* entry;
};
inline const SimBuild simBuilds[] = {{KESTA3_PATH, "KestaProc"}, {PIRLA3_PATH, "PirlaProc"}};

class SimRun : public PassLibraryTest {
protected:
    void loadBuild(const SimBuild& build) { load(build.path, build.entry, "vorn-sim"); }
    void SetUp() override { loadBuild(simBuilds[0]); }

    static void writeSi(const std::string& text, const std::string& name = "design.si") {
        std::ofstream(name, std::ios::binary) << text;
    }

    // The slots of the simulate driver; the source path as given.
    int runWith(const std::string& sourcePath, const std::string& options = "", int count = 9) {
        std::vector<std::string> slots = {"kesta", dir.string() + "/", "vorn.dl", "", "&",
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
};
