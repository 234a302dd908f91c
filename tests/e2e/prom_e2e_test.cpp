// A design on the PROM test device through passes A, B, M and C with
// options h and f: the ASCII-hex file read by srec_cat (Debian srecord,
// installed when missing) into the 16 words the table gives, its sum line,
// and the word map that the fuse plot prints into the .doc file.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "compile_fixture.h"
#include "toolcheck.h"

namespace {

namespace fs = std::filesystem;

bool srecCatPresent() {
    static const bool present = toolPresent("srec_cat", "srecord");
    return present;
}

// The seven segments of each hexadecimal digit, bit 7 set for a letter.
const uint8_t segments[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                              0x7F, 0x6F, 0xF7, 0xFC, 0xB9, 0xDE, 0xF9, 0xF1};

TEST_F(Compile, PromWordsInTheAsciiHexFileAndTheFusePlot) {
    libPath = VORN_TEST_LIBRARY_PATH;
    ASSERT_TRUE(compile("segments.pld", "hf")) << testing::PrintToString(log);
    EXPECT_EQ(log, std::vector<std::string>{});
    const std::string hex = readFile(dir / "segments.hex");
    unsigned sum = 0;
    for (uint8_t w : segments) sum += w;
    const size_t etx = hex.find('\x03');
    ASSERT_NE(etx, std::string::npos);
    EXPECT_EQ(hex.substr(etx), "\x03\r\n" + [&] {
        char s[8];
        std::snprintf(s, sizeof s, "$S%04X,", sum & 0xFFFF);
        return std::string(s) + std::string(40, ' ');
    }());

    // the fuse plot: four words to a line, bit 7 first
    std::istringstream doc(readFile(dir / "design.doc"));
    std::vector<std::string> words;
    const std::regex line(R"([0-9a-f]{4}  ([01]{8}  ){4}\r?)");
    for (std::string l; std::getline(doc, l);)
        if (std::regex_match(l, line)) words.push_back(l.substr(0, 46));
    EXPECT_EQ(words, (std::vector<std::string>{"0000  00111111  00000110  01011011  01001111  ",
                                               "0004  01100110  01101101  01111101  00000111  ",
                                               "0008  01111111  01101111  11110111  11111100  ",
                                               "000c  10111001  11011110  11111001  11110001  "}));

    if (!srecCatPresent()) GTEST_SKIP() << "srec_cat (Debian srecord) not found";
    const fs::path bin = dir / "segments.bin";
    const std::string cmd = "srec_cat '" + (dir / "segments.hex").string() + "' -Ascii_Hex -o '" + bin.string() +
                            "' -Binary 2>'" + (dir / "srec.err").string() + "'";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readFile(dir / "srec.err");
    EXPECT_EQ(readFile(bin), std::string(reinterpret_cast<const char*>(segments), 16));
}

}  // namespace
