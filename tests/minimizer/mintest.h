// Pass M's minimizer modules called directly: every test starts from a fresh
// block registry and cube structure, with messages on the standard output so
// that a test can read the internal codes a fatal error prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cubes/cubes.h"
#include "errors.h"
#include "cubes/memnodes.h"
#include "output.h"
#include "pass.h"

class MinTest : public ::testing::Test {
protected:
    void SetUp() override {
        errReset();
        wpSetMode(1);
        errProgressStart();
        memInit();
        cubeReset();
    }
    void TearDown() override {
        memFreeAll();
        cubeReset();
        errReset();
    }
};

// A cube written the way a reader of the method writes it: one character per
// binary input ('0', '1', '-', '?' for none), then the output parts as '0'
// and '1'. Built bit by bit here, independent of the row parser.
Cube cubeOf(const std::string& inputs, const std::string& outputs = "");
// The cube written back in the same form.
std::string cubeText(CubeC c);
// A cover of such cubes.
Cover* coverOf(std::initializer_list<std::pair<std::string, std::string>> cubes);
Cover* coverOf(const std::vector<std::pair<std::string, std::string>>& cubes);
// The cubes of a cover as text, one per line, in cover order.
std::string coverText(const Cover* A);

// Runs f, which must end with a fatal error, and returns what it printed.
template <class F> std::string fatalOutput(F f) {
    ::testing::internal::CaptureStdout();
    bool thrown = false;
    try {
        f();
    } catch (const PassFatal&) {
        thrown = true;
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown) << "no fatal error; printed: " << out;
    errReset();
    errProgressStart();
    return out;
}

// Ends a minimization run the way the driver does: every block back to the
// heap, and nothing that pointed into them kept.
inline void sweep() {
    memFreeAll();
    cubeReset();
}
