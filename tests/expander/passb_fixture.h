// Pass B called as the compile driver calls it: pass A first turns a source
// into VB<id> in a temporary directory, then vornb3 reads it and writes
// VM<id>, which the tests read back as tfdump text.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "passlibrary.h"
#include "termframe.h"
#include "testfiles.h"
#include "window.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class PassB : public PassLibraryTest {
protected:
    void SetUp() override {
        load(VORNB3_PATH, "VornbProc", "vorn-passb");
        passA = dlopen(VORNA3_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(passA, nullptr) << dlerror();
        entryA = reinterpret_cast<Entry>(dlsym(passA, "VornaProc"));
        ASSERT_NE(entryA, nullptr);
    }
    void TearDown() override {
        PassLibraryTest::TearDown();
        if (passA) dlclose(passA);
    }

    // Pass A's job id 123456 becomes 023456, the id pass B is given.
    static constexpr const char* vaName = "VA023456";
    static constexpr const char* vbName = "VB023456";
    static constexpr const char* vmName = "VM023456";

    std::string source() const { return (dir / "design.pld").string(); }
    fs::path listingPath() const { return dir / "design.lst"; }

    int call(Entry e, const std::string& title, const std::string& options, const std::string& device,
             const std::string& jobId, const std::string& modeFlag, int argc = 9) {
        return callFresh(e, {title, dir.string() + "/", libPath, jobId, device, sourcePath.empty() ? source() : sourcePath,
                             options, "serial", modeFlag},
                         argc);
    }

    // Pass A on the source; it must succeed.
    void passAOn(const std::string& text, const std::string& device = "&") {
        std::ofstream(vaName, std::ios::binary) << text;
        ASSERT_EQ(call(entryA, "VORNA", "", device, "123456", "0"), 0) << ::testing::PrintToString(messages());
        ASSERT_TRUE(fs::exists(vbName));
    }
    int runB(const std::string& options = "", const std::string& modeFlag = "0") {
        return call(entry, "VORNB", options, "&", "023456", modeFlag);
    }
    // Both passes; the result of pass B.
    int compile(const std::string& text, const std::string& options = "") {
        passAOn(text);
        if (::testing::Test::HasFatalFailure()) return -2;
        return runB(options);
    }


    // VM<id> as tfdump prints it.
    std::string vm() const {
        TfContents contents;
        std::string error;
        EXPECT_TRUE(tfReadPath(vmName, &contents, &error)) << error;
        // The device's place in the library changes whenever a device does.
        static const std::regex place("size=[0-9]+ offset=[0-9]+");
        return std::regex_replace(tfFormatText(contents), place, "size=- offset=-");
    }
    // The entry lines of VM<id>, or its frame headers.
    std::string vmLines(const std::string& word) const {
        std::string out, text = vm();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end - pos);
            if (line.rfind("  " + word, 0) == 0) out += line.substr(2) + "\n";
            pos = end + 1;
        }
        return out;
    }

    // An expected file of data/; VORN_UPDATE_EXPECTED=1 writes it instead.
    static std::string expected(const std::string& name, const std::string& actual) {
        fs::path p = fs::path(EXPANDER_TEST_DATA) / name;
        if (std::getenv("VORN_UPDATE_EXPECTED")) writeFile(p, actual);
        EXPECT_TRUE(fs::exists(p)) << p;
        return readFile(p);
    }

    // The bytes of VB<id>, to be changed and written back.
    static std::string vbBytes() { return readFile(vbName); }
    static void putVb(const std::string& bytes) { writeFile(vbName, bytes); }

    // A header of every item, for sources that want no warning.
    static std::string header(const std::string& name, const std::string& device) {
        return "Name " + name +
               ";\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
               "Assembly Board;\nLocation U1;\nDevice " + device + ";\n";
    }

    void* passA = nullptr;
    Entry entryA = nullptr;
    std::string libPath = VORN_LIBRARY_PATH;
    std::string sourcePath;  // empty: source()
    void useTestDevices() { libPath = EXPANDER_TEST_LIBRARY; }
};
