// The fuse-map and JEDEC modules called directly: every test starts from
// the per-call reset in a temporary directory that is the current one, with
// a list box for the messages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "road/fusemap.h"
#include "road/jedec.h"
#include "libdevice.h"
#include "library.h"
#include "output.h"
#include "window.h"

class FuseUnit : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vorn-fusemap-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        setenv("TZ", "UTC", 1);
        tzset();
        list = CreateListBox();
        wpSetMode(0);
        wpSetWindow(list);
        wpClearLine();
        errReset();
        fuseReset();
        jedReset();
    }
    void TearDown() override {
        fuseReset();
        errReset();
        wpSetWindow(nullptr);
        DestroyWindow(list);
        std::filesystem::current_path(cwd);
        std::filesystem::remove_all(dir);
    }
    std::vector<std::string> messages() const { return ListBoxLines(list); }

    // A device of n fuses and nothing else but what a test sets.
    static DeviceRecord plainDevice(uint32_t nfuses, uint8_t jval = 0) {
        DeviceRecord d;
        d.general.nfuses = nfuses;
        d.general.jval = jval;
        d.general.npts = 64;
        d.general.npins = 20;
        d.cells.resize(1);
        d.inputs.resize(1);
        return d;
    }

    // A device of the bundled library.
    static DeviceRecord bundled(const char* name) { return libraryDevice(VORN_LIBRARY_PATH, name); }

    std::filesystem::path dir, cwd;
    HWND list = nullptr;
};
