// The simulator's modules called directly, in the state the per-call reset
// leaves, with the messages going to a list box read back by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "output.h"
#include "pass.h"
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

    HWND list = nullptr;
};
