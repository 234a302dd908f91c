// The lexer through the token fetch: what each text becomes in each mode.
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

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
        {"a\nb", modeLine, "13:a 35: 13:b 36: "},
        {"hL x  $'\"*/**/a?\n", modeVector, "39:H 40:L 57:  42:X 57:  71:$ 25:' 26:\" 49:* 55:a 55:? 35: 36: "},
        // A text cut off by the end of the file is no token.
        {" some text ; more", modeHeader, "22: some text  36: "},
        {"ab\ncd\" x", modeString, "22:ab\ncd 36: "},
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
