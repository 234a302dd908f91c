// The lexer through the token fetch: what each text becomes in each mode.
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <vector>

#include "front/lexer.h"
#include "front/parse.h"
#include "front/source.h"
#include "front/tables.h"
#include "sim_unit.h"

namespace {

class SimLexer : public SimUnit {
protected:
    void SetUp() override {
        SimUnit::SetUp();
        path = (std::filesystem::temp_directory_path() / ("simlex-" + std::to_string(::getpid()) + ".si")).string();
    }
    void TearDown() override {
        srcClose();
        std::filesystem::remove(path);
        SimUnit::TearDown();
    }
    void open(const std::string& text, LexMode mode) {
        std::ofstream(path, std::ios::binary) << text;
        srcOpen(path);
        lexResetModes();
        if (mode != modeMain) lexPushModeOf(mode);
    }
    // code:text of every token up to the end of the file.
    std::string tokens() {
        std::string s;
        for (int i = 0; i < 100; ++i) {
            SimToken* t = prsFetchToken();
            const int code = t->code;
            s += std::to_string(code) + ":" + (t->text ? t->text : "") + " ";
            nodeFree(t);
            if (code == tcEof) break;
        }
        return s;
    }
    std::string path;
};

TEST_F(SimLexer, TokensOfEachMode) {
    struct { const char* text; LexMode mode; const char* expected; } cases[] = {
        {"h A1 1A 1A2 007 _x", modeMain, "13:h 51:A1 13:1A 51:1A2 50:007 13:_x 36: "},
        {"ORDER Order vectors rev Revision loc", modeMain, "10:order 10:order 12:vectors 5:rev 5:revision 77:loc 36: "},
        {"; ( ) . ' \" : , ! [ ] = % < > # $ + - * / & @", modeMain,
         "22:; 37:( 38:) 28:. 25:' 26:\" 20:: 27:, 56:! 64:[ 65:] 23:= 70:% 32:< 31:> 33:# 71:$ 91:+ 92:- 93:* "
         "94:/ 98:& 54:@ 36: "},
        {"a/*x\ny*/b\n", modeMain, "13:a 13:b 36: "},
        // A last line without its newline is ended as a newline ends it.
        {"a\nb", modeLine, "13:a 35: 13:b 35: 36: "},
        {"0\n1", modeVector, "47:0 35: 48:1 35: 36: "},
        {"hL x  $'\"*/**/a?\n", modeVector, "39:H 40:L 57:  42:X 57:  71:$ 25:' 26:\" 49:* 55:a 55:? 35: 36: "},
        // A text cut off by the end of the file is no token.
        {" some text ; more", modeHeader, "22: some text  36: "},
        {"ab\ncd\" x", modeString, "22:ab\ncd 36: "},
        // A control byte of a string is shown as the listings show it; a tab,
        // a backslash and a line end stand as they are.
        {"a\tb\\c\x01\nd\x1b\" x", modeString, "22:a\tb\\c\\x01\nd\\x1b 36: "},
    };
    for (const auto& c : cases) {
        open(c.text, c.mode);
        EXPECT_EQ(tokens(), c.expected) << c.text;
        srcClose();
        passReset();
    }
}

TEST_F(SimLexer, LinesAndColumns) {
    open("ab cd\nef", modeMain);
    nodeFree(prsFetchToken());
    EXPECT_EQ(srcColumn(), 2u);
    EXPECT_EQ(srcLineText(), "ab");
    nodeFree(prsFetchToken());
    EXPECT_EQ(srcLineText(), "ab cd");
    nodeFree(prsFetchToken());
    EXPECT_EQ(srcLine(), 2u);
    EXPECT_EQ(srcLineText(), "ef");
}

// The input is read as a stream through a window of its bytes: a file many
// windows long, its line ends of every kind placed across the window's
// edges, reads as its text with each CR LF and lone CR one newline; going
// back to a noted position, the push-back, the look ahead and back, the
// search along a line and the file line of a position answer as over the
// whole text, wherever the window stands.
TEST_F(SimLexer, StreamedInputReadsAsItsText) {
    std::string raw;
    for (int i = 0; raw.size() < 300000; ++i) {
        raw += "$line " + std::to_string(i);
        raw += i % 7 == 0 ? "\r\n" : i % 11 == 0 ? "\r" : "\n";
    }
    // CR LF across every edge a window of 64 KiB, started 4 KiB back, can have.
    for (size_t edge : {size_t(65535), size_t(61439), size_t(126975), size_t(131071)}) raw.replace(edge, 2, "\r\n");
    std::ofstream(path, std::ios::binary) << raw;
    srcOpen(path);
    // The text as read, with the position before each character.
    std::string text;
    std::vector<uint32_t> at;
    for (;;) {
        at.push_back(srcTell());
        const int c = srcGet();
        if (c == srcEnd) break;
        text.push_back(static_cast<char>(c));
        if (c == '\n') srcNextLine();
    }
    std::string expected;
    for (size_t i = 0; i < raw.size(); ++i) {
        expected.push_back(raw[i] == '\r' ? '\n' : raw[i]);
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    ASSERT_EQ(text, expected);
    EXPECT_EQ(srcPeek(), srcEnd);
    // The file line of each character: one more than the newlines before it.
    std::vector<uint32_t> lineOf(1, 1);
    for (char c : text) lineOf.push_back(lineOf.back() + (c == '\n' ? 1 : 0));
    EXPECT_EQ(srcFileLine(srcTell()), lineOf.back());
    // Back and forth over the noted positions, far apart and close by.
    for (size_t k = 0; k < 4000; ++k) {
        const size_t i = (k * 7919) % text.size();
        srcSeek(at[i]);
        EXPECT_EQ(srcFileLine(srcTell()), lineOf[i]) << i;
        EXPECT_EQ(srcPeek(), static_cast<unsigned char>(text[i])) << i;
        EXPECT_EQ(srcPeek(3), i + 3 < text.size() ? static_cast<unsigned char>(text[i + 3]) : srcEnd) << i;
        EXPECT_EQ(srcBefore(), i == 0 ? srcEnd : static_cast<unsigned char>(text[i - 1])) << i;
        const int c = srcGet();
        ASSERT_EQ(c, static_cast<unsigned char>(text[i])) << i;
        EXPECT_EQ(srcFileLine(srcTell()), lineOf[i + 1]) << i;
        srcUnget(c);
        EXPECT_EQ(srcTell(), at[i]) << i;
        EXPECT_EQ(srcFileLine(srcTell()), lineOf[i]) << i;
        const size_t j = (k * 104729) % text.size();
        EXPECT_EQ(srcFileLine(at[j]), lineOf[j]) << i << ' ' << j;
        // The last '$' before the position on its line.
        const size_t lineStart = text.rfind('\n', i == 0 ? 0 : i - 1);
        const size_t dollar = text.rfind('$', i == 0 ? 0 : i - 1);
        uint32_t found = 0;
        const bool onLine =
            i > 0 && dollar != std::string::npos && (lineStart == std::string::npos || dollar > lineStart);
        EXPECT_EQ(srcFindBackOnLine(at[i], '$', &found), onLine) << i;
        EXPECT_EQ(onLine ? found : 0u, onLine ? at[dollar] : 0u) << i;
    }
}

TEST_F(SimLexer, ModeStackLimits) {
    for (int i = 1; i < lexModeDepth; ++i) lexPushModeOf(modeVector);
    EXPECT_TRUE(fatal([] { lexPushMode(); }));
    EXPECT_EQ(messages().back(), "[1011sa] program error:  parser");
    passReset();
    EXPECT_TRUE(fatal([] { lexPopMode(); }));
    EXPECT_EQ(messages().back(), "[1012sa] program error:  parser");
}

TEST_F(SimLexer, KeywordTable) {
    EXPECT_EQ(lexKeywordCount, 47);
    EXPECT_EQ(lexFindKeyword("h"), nullptr);
    EXPECT_EQ(lexFindKeyword("Stuckh")->code, tcStuckh);
    EXPECT_STREQ(lexKeywordText(tcColon), ":");
    EXPECT_STREQ(lexKeywordText(tcField), "fld");
    EXPECT_STREQ(lexKeywordText(tvH), "H");
    EXPECT_STREQ(lexKeywordText(tcNumber), "something");
}

}  // namespace
