// The test values of quoted numbers, and the simulator's message forms of
// its queue: the caret line, the value reports and the waveform form.
#include <algorithm>
#include <cstdio>

#include "front/tables.h"
#include "front/tokens.h"
#include "model/statements.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

std::string letters(const SimList* values) {
    std::string s;
    for (const SimToken* t = values->first; t; t = t->next) s += lexValueText(t->code);
    return s;
}

struct Quoted {
    const char* text;
    int base;
    char quote;
    int width;
    const char* values;
};

class SimQuoted : public SimUnit {};

TEST_F(SimQuoted, NumbersBecomeValues) {
    const Quoted cases[] = {
        {"A5", tcHex, '\'', 8, "10100101"},
        {"5", tcHex, '\'', 8, "00000101"},
        {"H", tcHex, '\'', 4, "HHHH"},
        {"h", tcHex, '"', 3, "HHH"},
        {"3", tcHex, '"', 4, "LLHH"},
        {"3", tcOctal, '"', 4, "LLHH"},
        {"3", tcDecimal, '"', 4, "LLHH"},
        {"5", tcHex, '\'', 1, "0101"},         // fills three more columns
        {"5", tcOctal, '\'', 0, "101"},
        {"12", tcDecimal, '\'', 1, "00001100"},  // four bits a digit
        {"101", tcBinary, '\'', 1, "101"},
        {"**", tcHex, '"', 1, "********"},
        {"X", tcBinary, '\'', 2, "XX"},
        {"C", tcHex, '\'', 4, "1100"},          // C is a hex digit here
        {"0", tcHex, '"', 2, "LL"},
    };
    for (const Quoted& c : cases) {
        SimList* values = vecNumberValues(c.text, c.base, c.quote, c.width);
        EXPECT_EQ(letters(values), c.values) << c.text << " width " << c.width;
        tokListClear(values);
        tokListFreeHead(values);
    }
    flushLine();
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(SimQuoted, BadNumbers) {
    SimList* values = vecNumberValues("19", tcOctal, '\'', 6);
    EXPECT_EQ(letters(values), "001000");  // the bad digit counts as 0
    tokListClear(values);
    tokListFreeHead(values);
    flushLine();
    EXPECT_EQ(messages(), (Lines{"      ^", "[0002sa] invalid number:  19", ""}));
    // wider than 32 bits: all of its bits, four a digit
    values = vecNumberValues("123456789", tcHex, '\'', 1);
    EXPECT_EQ(letters(values), "000100100011010001010110011110001001");
    values = vecNumberValues("99999999999", tcDecimal, '"', 40);
    EXPECT_EQ(letters(values), "LLLHLHHHLHLLHLLLLHHHLHHLHHHLLHHHHHHHHHHH");
    // more bits than a field's width: its low bits, and error 13
    values = vecNumberValues("1E", tcHex, '\'', 4);
    EXPECT_EQ(letters(values), "1110");
    flushLine();
    const Lines told = messages();
    EXPECT_NE(std::find(told.begin(), told.end(), "[0013sa] excessive test value:  '1E'"), told.end());
    EXPECT_TRUE(fatal([] { vecNumberValues("1", tcHex, '`', 1); }));
    EXPECT_EQ(messages().back(), "[0009sa] invalid syntax:  bad number");
}

class SimQueueForms : public SimUnit {};

// Reports at the columns of a vector line, in the listing's form and the
// waveform form.
TEST_F(SimQueueForms, ValueReportsAndWaveformForm) {
    errQueueExpected(3, "H", "q0");
    errQueueAt(21, 0, "K");
    errQueueTestValue(8, "C", "a");
    errQueueWarning(25, "");
    EXPECT_EQ(errCount(), 3);
    errFlushQueue(stdout);
    EXPECT_EQ(messages(), (Lines{"      ^  ^    ^", "[0019sa] user expected (H) for q0", "[0021sa] invalid test value:  K",
                                 "[0021sa] invalid test value:  C for a",
                                 "[0025sa] Please note: inconsistent header information", ""}));
    TempDir tmp;
    FILE* wo = std::fopen(tmp.file("x.wo").c_str(), "w");
    errFlushQueue(wo, ErrForm::Wo);
    std::fclose(wo);
    EXPECT_EQ(readFile(tmp.file("x.wo")), "#E 0019 H q0\n#E 0021 K\n#E 0021 C a\n#E 0025 \n\n");
    errQueueClear();
}

// The caret line covers every column of a 1024-character line.
TEST_F(SimQueueForms, CaretAtTheLastColumn) {
    errQueueAt(2, 1023, "x");
    errFlushQueue(stdout);
    const Lines lines = messages();
    ASSERT_GE(lines.size(), 1u);
    std::string caret;
    for (size_t i = 0; i + 2 < lines.size(); ++i) caret += lines[i];  // the list box splits long lines
    EXPECT_EQ(caret, std::string(6 + 1023, ' ') + "^");
    errQueueClear();
}

}  // namespace
