// Pass A's modules called directly, outside the entry: every test starts
// from the per-call reset with fresh pools, in a temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "errors.h"
#include "output.h"
#include "pass.h"
#include "reader/pools.h"

class PassAUnit : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vorn-passa-unit-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        errReset();
        passReset();
        poolInit();
    }
    void TearDown() override {
        poolSetAllocator(nullptr);
        passReset();
        errReset();
        std::filesystem::current_path(cwd);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, cwd;
};
