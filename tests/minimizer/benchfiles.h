// The Berkeley PLA benchmark files that the minimizer's tests run over (the
// directory VORN_BENCH_PLA_DIR; the lists are empty without it), chosen by
// their header, with a test name for each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "truth.h"

// Every file of the examples and tlex sets, sorted.
std::vector<std::filesystem::path> benchFiles();
// The header of a file: its lines up to the first row.
PlaHead benchFileHead(const std::filesystem::path& file);
// Files of type f or fd with at most 16 inputs; one empty name when there are none.
std::vector<std::string> smallBenchFiles();
// Files of type f or fd above 16 inputs whose off-set the yardstick's own run
// reached; one empty name when there are none.
std::vector<std::string> wideBenchFiles();
// set_name of a file for a parameterized test ("none" for the empty name).
std::string benchTestName(const ::testing::TestParamInfo<std::string>& info);
