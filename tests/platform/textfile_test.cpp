// Text files: newlines written as CR LF, CR LF and LF read alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "textfile.h"

namespace fs = std::filesystem;

TEST(TextFile, WritesCrLfAndReadsBothLineEnds) {
    fs::path p = fs::temp_directory_path() / ("vorn-text-" + std::to_string(::getpid()));
    FILE* f = OpenTextFile(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nbc\n", f);
    std::fprintf(f, "%d\n", 42);
    std::fclose(f);
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "a\r\nbc\r\n42\r\n");

    std::ofstream(p, std::ios::binary) << "x\r\ny\nz\rw\r\n";
    f = OpenTextFile(p.c_str(), "r");
    std::string read;
    for (int c; (c = std::fgetc(f)) != EOF;) read += static_cast<char>(c);
    std::fclose(f);
    EXPECT_EQ(read, "x\ny\nz\rw\n");
    fs::remove(p);
}
