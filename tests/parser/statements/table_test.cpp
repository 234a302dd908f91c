// TABLE rows as generated APPEND statements: the row stream for single
// values, lists and ranges, with every entry in its own base.
#include "ranges_fixture.h"

namespace {

class Table : public StreamUnit {
protected:
    std::string row(std::initializer_list<std::string> in, std::initializer_list<std::string> out,
                    std::initializer_list<std::string> values, const NumberPair& outValue, int base = tcHex) {
        TokenList* i = vars(in);
        TokenList* o = vars(out);
        numbers(values, base);
        std::string s = textAndFree(tblBuildRow(i, o, numList(), outValue));
        numListEmpty();
        tokListFree(i);
        tokListFree(o);
        return s;
    }
    static std::string bin(const std::string& digits) { return std::string(32 - digits.size(), '0') + digits; }
};

TEST_F(Table, RowStatements) {
    EXPECT_EQ(row({"a", "b"}, {"x", "y"}, {"01"}, {2, 0}, tcBinary),
              "append [ x , y ] = .odel ' h ' 2 & [ a , b ] : ' h ' 1 .fdel");
    EXPECT_EQ(row({"a1", "a0"}, {"q"}, {"0", "3"}, {1, 0}),
              "append [ q ] = .odel ' h ' 1 & [ a1 , a0 ] : ' h ' [ ' h ' 0 , ' h ' 3 ] .fdel");
    EXPECT_EQ(row({"a2", "a1", "a0"}, {"q"}, {"2..5", "7"}, {1, 0}),
              "append [ q ] = .odel ' h ' 1 & [ a2 , a1 , a0 ] : ' h ' [ ' h ' 2 . . ' h ' 5 , ' h ' 7 ] .fdel");
    // A range after a value is still separated from it.
    EXPECT_EQ(row({"a1", "a0"}, {"q"}, {"0", "2..3"}, {1, 0}),
              "append [ q ] = .odel ' h ' 1 & [ a1 , a0 ] : ' h ' [ ' h ' 0 , ' h ' 2 . . ' h ' 3 ] .fdel");
    // Extensions and don't-cares of the output value.
    EXPECT_EQ(row({"a", ".d"}, {"x", ".oe", "y"}, {"1"}, {0x10, 0x0F}),
              "append [ x . oe , y ] = .odel ' h ' 1x & [ a . d ] : ' h ' 1 .fdel");
    EXPECT_TRUE(queued().empty());
}

TEST_F(Table, EveryInputEntryInItsOwnBase) {
    // 1X0 is best written in binary, 7 in hexadecimal: one prefix for the
    // list would read 7 as a binary digit.
    EXPECT_EQ(row({"a2", "a1", "a0"}, {"q"}, {"1X0", "111"}, {1, 0}, tcBinary),
              "append [ q ] = .odel ' h ' 1 & [ a2 , a1 , a0 ] : ' b ' [ ' b ' " + bin("1x0") + " , ' h ' 7 ] .fdel");
    EXPECT_EQ(row({"a5", "a4", "a3", "a2", "a1", "a0"}, {"q"}, {"7X"}, {1, 0}, tcOctal),
              "append [ q ] = .odel ' h ' 1 & [ a5 , a4 , a3 , a2 , a1 , a0 ] : ' o ' 7x .fdel");
}

TEST_F(Table, RowsThroughTheActions) {
    TokenList* pending = vars({";"});
    int depth = wsDepth();
    pushVars({"a", "b"});
    tblInputVars();
    EXPECT_TRUE(numBitContext()) << "row input values are read in a bit context";
    pushVars({"x", "y"});
    tblOutputVars();
    EXPECT_EQ(wsDepth(), depth);

    numbers({"01"}, tcBinary);
    tblRowInput();
    EXPECT_FALSE(numBitContext()) << "the output value is a plain number";
    EXPECT_EQ(numBase(), tcHex);
    numSetBase(tcBinary);
    numListItem(tokNewText("10", tcNumber));
    tblRowOutputTo(pending);
    EXPECT_EQ(text(pending), "append [ x , y ] = .odel ' h ' 2 & [ a , b ] : ' h ' 1 .fdel ;");
    EXPECT_TRUE(numBitContext()) << "ready for the next row";
    EXPECT_TRUE(queued().empty());
    tokListClear(pending);

    // A row with two output numbers: error 26, and the row with the first.
    numbers({"3"});
    tblRowInput();
    numListItem(tokNewText("1", tcNumber));
    numListItem(tokNewText("2", tcNumber));
    tblRowOutputTo(pending);
    EXPECT_EQ(queued(), Lines{"[0026va] invalid table statement"});
    EXPECT_EQ(text(pending), "append [ x , y ] = .odel ' h ' 1 & [ a , b ] : ' h ' 3 .fdel");

    tblEnd(tokNewKeyword(tcCloseBrace));
    EXPECT_FALSE(numBitContext());
    EXPECT_EQ(tblState().inputs, nullptr);
    EXPECT_EQ(tblState().rowOutput, nullptr);
    tokListFree(pending);
}

}  // namespace
