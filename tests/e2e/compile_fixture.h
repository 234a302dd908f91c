// Passes A, B, M and C through their entries, as the compile driver calls
// them, on a design of tests/e2e/designs copied into a temporary directory.
#pragma once

#include <dlfcn.h>

#include <string>
#include <tuple>
#include <vector>

#include "passlibrary.h"
#include "testfiles.h"
#include "window.h"

class Compile : public PassLibraryTest {
protected:
    void SetUp() override {
        load(VORNC3_PATH, "VorncProc", "vorn-e2e");
        for (auto [path, name, slot] : {std::tuple{VORNA3_PATH, "VornaProc", 0}, {VORNB3_PATH, "VornbProc", 1},
                                        {VORNM3_PATH, "VornmProc", 2}}) {
            libs[slot] = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(libs[slot], nullptr) << dlerror();
            entries[slot] = reinterpret_cast<Entry>(dlsym(libs[slot], name));
            ASSERT_NE(entries[slot], nullptr);
        }
    }
    void TearDown() override {
        PassLibraryTest::TearDown();
        for (void* l : libs)
            if (l) dlclose(l);
    }

    // The nine slots a driver fills for a pass or a simulator build on
    // design.pld in the test's directory.
    std::vector<std::string> driverSlots(const std::string& title, const std::string& options, const std::string& jobId,
                                         const std::string& device = "&") const {
        return {title, dir.string() + "/", libPath, jobId, device, (dir / sourceFile).string(), options, "serial", "0"};
    }
    int call(Entry e, const char* title, const std::string& options, const std::string& jobId) {
        const int r = callEntry(e, driverSlots(title, options, jobId));
        for (const std::string& m : ListBoxLines(list)) log.push_back(m);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        return r;
    }
    // The design through the four passes (pass A turns the job id 123456
    // into 023456, the id of the later passes); true when every pass ends 0.
    bool compile(const std::string& design, const std::string& options, const std::string& optionsB = "") {
        return compileText(readFile(std::string(E2E_DESIGNS) + "/" + design), options, optionsB);
    }
    // The same for a design given as text; optionsB: pass B's letters.
    bool compileText(const std::string& text, const std::string& options, const std::string& optionsB = "") {
        writeFile(dir / sourceFile, text);
        writeFile(dir / "VA023456", text);
        return call(entries[0], "VORNA", "", "123456") == 0 && call(entries[1], "VORNB", optionsB, "023456") == 0 &&
               call(entries[2], "VORNM", "", "023456") == 0 && call(entry, "VORNC", options, "023456") == 0;
    }

    std::string libPath = VORN_LIBRARY_PATH;  // the device library of slot 2
    std::string sourceFile = "design.pld";    // the design's name in the test's directory
    void* libs[3] = {};
    Entry entries[3] = {};
    std::vector<std::string> log;  // every message of the passes, in order
};

#ifdef VORN_TEST_LIBRARY_PATH
// Compile on the library of the test devices instead of the bundled one.
class TestDeviceCompile : public Compile {
protected:
    void SetUp() override {
        Compile::SetUp();
        libPath = VORN_TEST_LIBRARY_PATH;
    }
};
#endif
