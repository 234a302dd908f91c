// The simulator's modules called directly, in the state the per-call reset
// leaves, with the messages going to a list box read back by the test; and
// the same on a design written as design.abs in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "abswriter.h"
#include "driver.h"
#include "errors.h"
#include "files/absfile.h"
#include "front/lists.h"
#include "model/engine.h"
#include "output.h"
#include "pass.h"
#include "testfiles.h"
#include "window.h"

using Lines = std::vector<std::string>;

class SimUnit : public ::testing::Test {
protected:
    void SetUp() override {
        list = CreateListBox();
        wpSetWindow(list);
        errReset();
        passReset();
    }
    void TearDown() override {
        passReset();
        wpSetWindow(nullptr);
        DestroyWindow(list);
    }
    // The queued messages of the line, as the end of a line prints them.
    void flushLine() {
        errFlushQueue(stdout);
        errQueueClear();
    }
    Lines messages() const { return ListBoxLines(list); }
    // Runs what may end in a fatal error; true when it did.
    template <typename F>
    static bool fatal(F&& f) {
        try {
            f();
        } catch (const PassFatal&) {
            errReset();  // the next fatal error prints again
            return true;
        }
        return false;
    }
    // The simulate driver's slots for the source as an argv; the strings
    // stay in slots, where the pass's arguments point.
    char** driverArgs(const std::string& source, const std::string& options = "") {
        slots = {"kesta", "", VORN_TEST_LIBRARY_FILE, "", "&", source, options, "", "0"};
        argv.clear();
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        return argv.data();
    }
    // The members of a FIELD: "name" for a positive one, "!name" for a
    // negated one; "(none)" when there is no such field.
    static std::string fieldMembers(const char* field) {
        const FieldEntry* f = fldFind(field);
        if (!f) return "(none)";
        std::string s;
        for (const SimToken* t = f->members.first; t; t = t->next)
            s += std::string(t->flags & tokPositive ? "" : "!") + t->text + (t->next ? "," : "");
        return s;
    }

    HWND list = nullptr;
    std::vector<std::string> slots;
    std::vector<char*> argv;
};

// The design's text written as design.abs in a temporary directory that
// is the current directory for the length of the test.
class SimDesignUnit : public SimUnit {
protected:
    explicit SimDesignUnit(std::string design) : absText(std::move(design)) {}

    void SetUp() override {
        SimUnit::SetUp();
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        absWriteFile("design.abs", absText);
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        SimUnit::TearDown();
    }
    // A run's first steps on design.pld here: the driver's slots with the
    // options copied into the pass's arguments, the source's name split off.
    void takeArgs(const std::string& options = "") {
        passCopyArgs(driverArgs(dir.file("design.pld"), options));
        simSplitSource(slots[5].c_str());
    }
    // The design loaded, its fields built and its model at its start.
    static void loadDesign() {
        engLoadModel();
        absBuildFields();
        engInitModel();
    }

    std::string absText;
    TempDir dir;
    std::filesystem::path old;
};
