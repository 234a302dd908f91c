// Text files: newlines written as CR LF; CR LF, LF and a lone CR read alike.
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

    // CR LF, LF and a lone CR each end one line.
    struct Case {
        const char* bytes;
        const char* read;
    } cases[] = {
        {"x\r\ny\nz\rw\r\n", "x\ny\nz\nw\n"},
        {"a\rb\rc", "a\nb\nc"},
        {"a\r\r\nb\r", "a\n\nb\n"},
        {"\n\r\n\r", "\n\n\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(p, std::ios::binary) << c.bytes;
        f = OpenTextFile(p.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::string read;
        for (int ch; (ch = std::fgetc(f)) != EOF;) read += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(read, c.read) << c.bytes;
    }
    fs::remove(p);
}
