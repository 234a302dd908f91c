// Sections of real compiles for the writers that pass C does not call:
// passes A, B and M, loaded as the compile driver loads them, compile a
// design onto a library of the test's own (the bundled p16l8, p16r8 and
// p22v10, and devices named "ga..." made like them), and pass C's section
// driver, linked in, reads the section of VC<id> and binds its frames.
#pragma once

#include <string>
#include <vector>

#include "compile_fixture.h"
#include "describe.h"
#include "driver.h"
#include "errors.h"
#include "files.h"
#include "image.h"
#include "output.h"
#include "pass.h"
#include "road/section.h"
#include "testfiles.h"
#include "road/vcread.h"
#include "window.h"

using Lines = std::vector<std::string>;

// The "ga" devices: the bundled parts under other names.
constexpr const char* gaDevices =
    "device: ga16l8 like p16l8\n"
    "device: ga16r8 like p16r8\n"
    "device: ga22v10 like p22v10\n";

class NetlistTest : public Compile {
protected:
    void SetUp() override {
        Compile::SetUp();
        libPath = (dir / "ga.dl").string();
        buildLibrary();
        wpSetWindow(list);
    }
    void TearDown() override {
        fileCloseAll();
        passReset();
        wpSetWindow(nullptr);
        Compile::TearDown();
    }

    void buildLibrary() {
        DescLibrary desc;
        std::string error;
        const std::string devices = VORN_DEVICE_SOURCES;
        for (const char* f : {"library.dev", "p16l8.dev", "p16r8.dev", "p22v10.dev"})
            ASSERT_TRUE(descParseFile(devices + "/" + f, desc, error)) << error;
        ASSERT_TRUE(descParse(gaDevices, "inline", desc, error)) << error;
        ASSERT_TRUE(descResolve(desc, error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(imgBuild(desc, bytes, error)) << error;
        ASSERT_TRUE(imgWrite(libPath, bytes, error)) << error;
    }

    // The design through passes A, B and M, then its first section read as
    // pass C reads it (no output letters). False with the messages in log.
    bool compileSection(const std::string& design) {
        writeFile(source(), design);
        writeFile(dir / "VA023456", design);
        if (call(entries[0], "VORNA", "", "123456") != 0 || call(entries[1], "VORNB", "", "023456") != 0 ||
            call(entries[2], "VORNM", "", "023456") != 0)
            return false;
        return readSection();
    }
    // A design of tests/e2e/designs on another device.
    static std::string e2eDesign(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = readFile(std::string(E2E_DESIGNS) + "/" + file);
        const size_t p = text.find("Device   " + from);
        if (p != std::string::npos) text.replace(p + 9, from.size(), to);
        return text;
    }

    bool readSection() {
        argSlots = {"VORNC", dir.string() + "/", libPath, "023456", "&", source(), "", "serial", "0"};
        argv.clear();
        for (auto& a : argSlots) argv.push_back(a.data());
        argv.push_back(nullptr);
        errReset();
        passReset();
        passCopyArgs(argv.data());
        passOptions(passArg(argOptions));
        try {
            libCheckOpen(libOpen(1, libPath.c_str(), vcLibrary), libPath.c_str());
            frmOpenInput(vcSection);
            drvSection();
        } catch (const PassFatal&) {
            return false;
        }
        return true;
    }

    // Runs a writer; false when it ended in a fatal error.
    template <class Fn>
    bool run(Fn fn) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        try {
            fn();
        } catch (const PassFatal&) {
            return false;
        }
        return true;
    }

    std::string source() const { return (dir / "design.pld").string(); }
    Lines messages() const { return ListBoxLines(list); }
    static SectionContext& sec() { return vcSection; }
    static LibraryContext& lib() { return vcLibrary; }
    // The column of the symbol name.ext, -1 when none.
    static int column(const std::string& name, const std::string& ext = "") {
        for (int s = 0; s < sec().nsym; ++s)
            if (name == sec().entries[size_t(s)].name && ext == sec().entries[size_t(s)].ext) return s;
        return -1;
    }

    std::vector<std::string> argSlots;
    std::vector<char*> argv;
};
