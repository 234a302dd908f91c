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

    std::string source() const { return (dir / "design.pld").string(); }
    fs::path listingPath() const { return dir / "design.lst"; }
    std::set<std::string> files() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }

    std::string libPath = PASSC_TEST_LIBRARY;
};
