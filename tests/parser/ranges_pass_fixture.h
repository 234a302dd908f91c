// Pass A through VornaProc with the expected files of tests/parser/data.
#pragma once

#include "passa_fixture.h"

class PassAExpect : public PassA {
protected:
    static std::string expected(const std::string& name) {
        fs::path p = fs::path(PARSER_TEST_DATA) / name;
        EXPECT_TRUE(fs::exists(p)) << p;
        return readFile(p);
    }
};
