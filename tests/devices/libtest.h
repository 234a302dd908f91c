// What the device library tests share: the test binary is a pass whose kind
// and tag each test picks, a way to run code inside its entry frame and see
// its messages, and libraries built from inline descriptions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pass.h"

// The message text of code n is "t<n> " (codes of 1000 and above print "t0 ").
constexpr int testMessageCount = 40;

struct PassRun {
    int result = 0;
    std::vector<std::string> lines;  // the list box
};

// Runs body as the main routine of a pass of the given kind, with argument
// slots 1 to 8 as given (missing ones empty).
PassRun runPass(PassKind kind, const std::vector<std::string>& slots, const std::function<void()>& body);

// A temporary directory per test.
class LibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir;

    // Builds a library from description text into dir/name; fails the test on
    // a description error.
    std::string build(const std::string& text, const std::string& name = "lib.dl");
    static std::vector<uint8_t> readBytes(const std::string& path);
    static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
};

// Slots for a pass: tool dir, library path, job id, device, source, options,
// serial text, mode flag.
std::vector<std::string> slotsFor(const std::string& lib, const std::string& device, const std::string& mode = "");
