// A design of tests/e2e/designs compiled by passes A, B, M and C (option a)
// and simulated by one simulator build loaded through its entry; the
// listing and the waveform file read back with LF line ends.
#pragma once

#include <dlfcn.h>

#include <cctype>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "testfiles.h"

class SimCompileTest : public Compile {
protected:
    // The build: its library file, its entry and the title of its slot 0.
    SimCompileTest(const char* path, const char* entryName, const char* title)
        : simPath(path), simEntryName(entryName), simTitle(title) {}

    void SetUp() override {
        Compile::SetUp();
        loadSim();
    }
    void TearDown() override {
        Compile::TearDown();
        if (simLib) dlclose(simLib);
    }
    // Loads the build; a failure ends the test.
    void loadSim() {
        simLib = dlopen(simPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(simLib, nullptr) << dlerror();
        sim = reinterpret_cast<Entry>(dlsym(simLib, simEntryName));
        ASSERT_NE(sim, nullptr);
    }
    // Unloads the build and loads it afresh, as a new run of the driver does.
    void reloadSim() {
        dlclose(simLib);
        simLib = nullptr;
        sim = nullptr;
        loadSim();
    }

    // Compiles the design with option a; a failed compile ends the test.
    void build(const std::string& design) {
        ASSERT_TRUE(compile(design, "a")) << testing::PrintToString(log);
        ASSERT_TRUE(std::filesystem::exists(dir / "design.abs"));
    }
    // The eight header items of a design (so that no warning 26 comes).
    static std::string header(const std::string& name, const std::string& partno, const std::string& location = "U1") {
        return "name " + name + "; partno " + partno + "; rev 01; date 12/16/26; designer Vorn; company Vorn; " +
               "assy Test board; location " + location + ";\n";
    }
    // Runs the build on si as design.si with the options and the device of
    // slot 4; its messages go to simLog.
    int simulateWith(const std::string& si, const std::string& options, const std::string& device) {
        writeFile(dir / "design.si", si);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        const int r = callEntry(sim, driverSlots(simTitle, options, "", device));
        simLog = ListBoxLines(list);
        return r;
    }
    // The simulation listing after its head (program, input, date).
    std::string so() const {
        const std::string text = lfLines(readFile(dir / "design.so"));
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
        return text.substr(at);
    }
    std::string wo() const { return lfLines(readFile(dir / "design.wo")); }
    // The vector lines of the listing ("0001: ..."), values only.
    std::vector<std::string> vectorLines() const {
        std::vector<std::string> out;
        const std::string text = so();
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (line.size() > 6 && line[4] == ':' && std::isdigit(static_cast<unsigned char>(line[0])))
                out.push_back(line.substr(6));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }

    const char* simPath;
    const char* simEntryName;
    const char* simTitle;
    void* simLib = nullptr;
    Entry sim = nullptr;
    std::vector<std::string> simLog;
};
