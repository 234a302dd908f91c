// Calls pass C as the compile driver would: vornc3 loaded with dlopen, a
// VC<id> built by the test in a temporary directory that is the current
// directory, the list box, the listing and the files left read back.
#pragma once

#include "passlibrary.h"
#include "vcbuild.h"
#include "window.h"

class PassC : public PassLibraryTest {
protected:
    void SetUp() override { load(VORNC3_PATH, "VorncProc", "vorn-passc"); }

    static constexpr const char* vcName = "VC123456";

    void writeVc(const std::vector<TestSection>& sections) {
        std::vector<uint8_t> bytes = encodeVc(libPath, sections);
        writeFile(vcName, std::string(bytes.begin(), bytes.end()));
    }
    void writeVc(const TestSection& section) { writeVc(std::vector<TestSection>{section}); }

    int run(const std::string& options, const std::string& modeFlag = "0") {
        return callFresh(entry, {"VORNC", dir.string() + "/", libPath, "123456", "&", source(), options, "serial", modeFlag});
    }

    // The source's directory, where the outputs go: dir unless a test sets srcDir.
    std::string source() const { return ((srcDir.empty() ? dir : srcDir) / "design.pld").string(); }
    fs::path srcDir;
    fs::path listingPath() const { return dir / "design.lst"; }
    std::set<std::string> files() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }

    std::string libPath = PASSC_TEST_LIBRARY;
};
