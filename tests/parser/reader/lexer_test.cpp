// The token reader: the kinds of words, numbers and operators, comments,
// '$' lines and the lexer modes.
#include <fstream>
#include <utility>
#include <vector>

#include "reader/keywords.h"
#include "reader/lexer.h"
#include "reader/source.h"
#include "unit_fixture.h"

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Each test writes its source to src.txt in the current directory and reads it back through the
// source module; TearDown closes any stream a test left open before the base fixture's own
// teardown runs.
class Lexer : public PassAUnit {
protected:
    void TearDown() override {
        srcCloseStream();
        PassAUnit::TearDown();
    }
    // The source and the lexer's mode stack are reset before opening, so no test sees the modes or
    // the input of the test before it.
    void open(const std::string& text) {
        std::ofstream("src.txt", std::ios::binary) << text;
        srcReset();
        lexResetModes();
        srcOpen("src.txt", 40);
    }
    Tokens read(const std::string& text) {
        open(text);
        Tokens out;
        std::string buf;
        // The cap of 100 tokens stops the loop should end of file not come; each case here yields
        // at most seven tokens.
        for (int i = 0; i < 100; ++i) {
            int kind = lexReadToken(buf);
            if (kind == tcEndOfFile) break;
            out.emplace_back(kind, buf);
        }
        srcCloseStream();
        return out;
    }
};

}  // namespace

// Kinds are compared as raw codes together with the text. Operators are read greedily but one at a
// time: "a===b" gives "==" then "=", and "a0..7" gives two "." tokens. Comments vanish whole, a
// '$' in the first column drops its line while one after blanks or mid-line is a token, a byte
// above 0x7F is a token of its own, and CR LF ends a line like LF.
TEST_F(Lexer, TokenKinds) {
    struct Case {
        const char* source;
        Tokens tokens;
    } cases[] = {
        {"12", {{82, "12"}}},
        {"a12", {{83, "a12"}}},
        {"2a", {{81, "2a"}}},
        {"x_", {{81, "x_"}}},
        {"2a3", {{83, "2a3"}}},
        {"_7 Pin", {{83, "_7"}, {81, "Pin"}}},
        {"a==b", {{81, "a"}, {86, "=="}, {81, "b"}}},
        {"a = b", {{81, "a"}, {86, "="}, {81, "b"}}},
        {"a===b", {{81, "a"}, {86, "=="}, {86, "="}, {81, "b"}}},
        {"a/b", {{81, "a"}, {86, "/"}, {81, "b"}}},
        {"x $y", {{81, "x"}, {86, "$"}, {81, "y"}}},
        {"'h'1F", {{86, "'"}, {81, "h"}, {86, "'"}, {81, "1F"}}},
        {"a.d2", {{81, "a"}, {86, "."}, {83, "d2"}}},
        {"[a0..7]", {{86, "["}, {83, "a0"}, {86, "."}, {86, "."}, {82, "7"}, {86, "]"}}},
        {"!a&b#c;", {{86, "!"}, {81, "a"}, {86, "&"}, {81, "b"}, {86, "#"}, {81, "c"}, {86, ";"}}},
        {"a // note\nb", {{81, "a"}, {81, "b"}}},
        {"a /* x\n y * / */b", {{81, "a"}, {81, "b"}}},
        {"$skip this\n  $ kept", {{86, "$"}, {81, "kept"}}},
        {"last", {{81, "last"}}},
        {"end/", {{81, "end"}, {86, "/"}}},
        {"e=", {{81, "e"}, {86, "="}}},
        {"\xe9t\xe9", {{86, "\xe9"}, {81, "t"}, {86, "\xe9"}}},
        {"a\r\nb", {{81, "a"}, {81, "b"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.source), c.tokens) << c.source;
}

// Once the input is exhausted, each reader keeps answering end of file (text mode answers tcText)
// instead of throwing.
TEST_F(Lexer, EndOfFileAnswersAgainAndAgain) {
    open("w");
    std::string buf;
    EXPECT_EQ(lexReadToken(buf), tcIdent);
    EXPECT_EQ(lexReadToken(buf), tcEndOfFile);
    EXPECT_EQ(lexReadToken(buf), tcEndOfFile);
    EXPECT_EQ(lexReadText(buf, ';', false, false), tcText);
    EXPECT_EQ(lexSkipBlanks(true), tcEndOfFile);
}

// Worked: "ab" ends at column 2, the tab moves to 8, "c" to 9, two tabs to 16 and 24, and "d"
// leaves column 25; the line buffer holds the blanks the tabs became.
TEST_F(Lexer, TabsExpandToTheNextMultipleOfEight) {
    open("ab\tc\t\td x");
    std::string buf;
    lexReadToken(buf);
    lexReadToken(buf);
    lexReadToken(buf);
    InputFrame* f = srcFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->column, 25);
    EXPECT_EQ(std::string(srcLineBuffer(), 25), "ab      c               d");
}

// Header text mode skips the leading blanks and returns everything up to the ';' as one text
// token; after the pop, the next line is read as ordinary tokens again.
TEST_F(Lexer, HeaderTextModeReadsUpToTheSemicolon) {
    open("  My design, rev 2;\nnext");
    lexPushMode(lexModeHeaderText);
    std::string buf;
    EXPECT_EQ(lexTopMode().token(buf), tcText);
    EXPECT_EQ(buf, "My design, rev 2");
    lexPopMode();
    EXPECT_EQ(lexTopMode().token(buf), tcIdent);
    EXPECT_EQ(buf, "next");
}

// Line token mode reports each line end as a token, so the blank second line gives a second
// tcEndOfLine; lexSkipLine drops the " x" after "three", and line text mode then returns the whole
// next line.
TEST_F(Lexer, OtherModes) {
    open("one two\n  \nthree x\nrest of line\n");
    std::string buf;
    EXPECT_EQ(lexWordMode(buf), tcText);
    EXPECT_EQ(buf, "one");
    EXPECT_EQ(lexLineTokenMode(buf), tcIdent);
    EXPECT_EQ(buf, "two");
    EXPECT_EQ(lexLineTokenMode(buf), tcEndOfLine);
    EXPECT_EQ(lexLineTokenMode(buf), tcEndOfLine);
    EXPECT_EQ(lexLineTokenMode(buf), tcIdent);
    lexSkipLine();
    EXPECT_EQ(lexLineTextMode(buf), tcText);
    EXPECT_EQ(buf, "rest of line");
    EXPECT_EQ(lexLineTokenMode(buf), tcEndOfFile);
}

TEST_F(Lexer, SkippingAStatementConsumesItsSemicolon) {
    open("junk ( here ;\nafter x");
    lexSkipStatement();
    std::string buf;
    EXPECT_EQ(lexReadToken(buf), tcIdent);
    EXPECT_EQ(buf, "after");
    EXPECT_EQ(srcFrame()->line, 2u);
}

// The base mode counts toward lexModeDepth, so only lexModeDepth - 1 pushes fit. errReset follows
// each expected throw so the next check starts from a reset error state.
TEST_F(Lexer, ModeStackLimits) {
    EXPECT_THROW(lexPopMode(), PassFatal) << "the base mode stays";
    errReset();
    for (int i = 0; i < lexModeDepth - 1; ++i) lexPushMode(lexModeWord);
    EXPECT_THROW(lexPushMode(lexModeWord), PassFatal);
    errReset();
    lexResetModes();
    // After lexResetModes the base token mode is on top again, with an actions value of 1.
    EXPECT_EQ(lexTopModeId(), lexModeToken);
    EXPECT_EQ(lexTopMode().actions, 1);
}

// After srcReset no input is open, and both the token reader and the text reader throw PassFatal.
TEST_F(Lexer, NoInputOpen) {
    srcReset();
    std::string buf;
    EXPECT_THROW(lexReadToken(buf), PassFatal);
    errReset();
    EXPECT_THROW(lexReadText(buf, ';', false, false), PassFatal);
}
