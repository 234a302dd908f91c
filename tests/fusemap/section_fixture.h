// Pass C's modules linked directly: a hand-built VC<id> in a temporary
// directory, the call's state set up as the entry would, and the section
// driver run one section at a time so that the tests see its structures.
#pragma once

#include <unistd.h>

#include "driver.h"
#include "errors.h"
#include "files.h"
#include "output.h"
#include "pass.h"
#include "vcbuild.h"
#include "road/vcread.h"
#include "window.h"

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = fs::current_path();
        fs::current_path(tmp.path());
        list = CreateListBox();
        wpSetWindow(list);
    }
    void TearDown() override {
        fileCloseAll();
        wpSetWindow(nullptr);
        DestroyWindow(list);
        fs::current_path(cwd);
    }
    void fileCloseAllForTests() { fileCloseAll(); }
    Lines messages() const { return ListBoxLines(list); }

    // Starts a call on the sections given, with the option letters.
    void start(const std::vector<TestSection>& sections, const std::string& options = "",
               const std::string& modeFlag = "0") {
        std::vector<uint8_t> bytes = encodeVc(PASSC_TEST_LIBRARY, sections);
        writeFile("VC123456", std::string(bytes.begin(), bytes.end()));
        slots = {"VORNC", tmp.path() + "/", PASSC_TEST_LIBRARY, "123456", "&", tmp.path() + "/design.pld",
                 options, "serial", modeFlag};
        argv.clear();
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        errReset();
        passReset();
        passCopyArgs(argv.data());
        passOptions(passArg(argOptions));
        libCheckOpen(libOpen(1, PASSC_TEST_LIBRARY, vcLibrary), PASSC_TEST_LIBRARY);
        frmOpenInput(vcSection);
    }
    void start(const TestSection& section, const std::string& options = "", const std::string& modeFlag = "0") {
        start(std::vector<TestSection>{section}, options, modeFlag);
    }
    // The next section; false when it ended in a fatal error.
    bool section(int* result = nullptr) {
        try {
            int r = drvSection();
            if (result) *result = r;
            return true;
        } catch (const PassFatal&) {
            return false;
        }
    }

    const SymbolEntry& sym(int i) const { return vcSection.entries[size_t(i)]; }
    FrameRecord* frame(int i) const { return vcSection.bound[size_t(i)]; }

    HWND list = nullptr;
    TempDir tmp;
    fs::path cwd;
    std::vector<std::string> slots;
    std::vector<char*> argv;
};
