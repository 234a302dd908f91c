// The Berkeley PLA seam on the benchmark files: what is read and written back
// is the same function, and the off-set derived from F and D is its exact
// complement, both judged by the evaluator of truth.h; malformed rows end in
// the row parser's internal errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "benchfiles.h"
#include "mintest.h"
#include "cubes/pla.h"
#include "loop/plafile.h"
#include "cubes/tautology.h"
#include "testfiles.h"
#include "truth.h"

namespace fs = std::filesystem;

namespace {

// The rows of F as a reader of the format expects them back: inputs as
// written ('2' is '-'), outputs '1' where the row has '1' or '4', rows
// without one dropped.
std::string onSetRows(const std::string& pla, int inputs) {
    const PlaHead head = plaHead(pla);
    std::string rows;
    for (const std::string& s : plaRows(pla, size_t(head.inputs + head.outputs))) {
        std::string row = s.substr(0, size_t(inputs)), outs = s.substr(size_t(inputs));
        for (char& c : row)
            if (c == '2') c = '-';
        bool any = false;
        for (char& c : outs) {
            any = any || c == '1' || c == '4';
            c = (c == '1' || c == '4') ? '1' : '0';
        }
        if (any) rows += row + " " + outs + "\n";
    }
    return rows;
}

std::string rowsOf(const std::string& written) {
    std::istringstream in(written);
    std::string line, rows;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '.') rows += line + "\n";
    return rows;
}

std::string coverRows(const Cover* A) {
    std::string s;
    for (int i = 0; i < A->count; ++i) s += cubePrint(coverCube(A, i)) + "\n";
    return s;
}

}  // namespace

using PlaFileTest = MinTest;

TEST_F(PlaFileTest, EveryBenchFileReadAndWrittenBackIsTheSameFunction) {
    auto files = benchFiles();
    if (files.empty()) GTEST_SKIP() << "no PLA files in " << VORN_BENCH_PLA_DIR;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = readFile(file);
        const PlaHead head = plaHead(text);
        std::string error;
        Pla* pla = plaReadText(text, false, &error);
        ASSERT_NE(pla, nullptr) << error;
        const std::string written = plaWriteText(pla);
        EXPECT_TRUE(rowsOf(written) == onSetRows(text, head.inputs));
        if (head.inputs <= 16) {
            TruthTable before(head.inputs, head.outputs), after(head.inputs, head.outputs);
            before.addText(text, "14");
            after.addText(written, "1");
            EXPECT_TRUE(before.bits == after.bits);
        }
        sweep();
        // What was written reads back to the same text.
        Pla* again = plaReadText(written, false, &error);
        ASSERT_NE(again, nullptr) << error;
        EXPECT_EQ(plaWriteText(again), written);
        sweep();
    }
}

// One test per file of at most 16 inputs, so that they run side by side.
class BenchComplementTest : public MinTest, public ::testing::WithParamInterface<std::string> {};

// F and D of a bench file as written, and R as derived, in the table kind T;
// whether F, D and R together are a tautology.
template <class T> struct OnAndOff {
    T fd, r;
    bool full = false;
    explicit OnAndOff(const std::string& path) : OnAndOff(readFile(path), 0) {}
    OnAndOff(const std::string& text, int)
        : fd(plaHead(text).inputs, plaHead(text).outputs), r(plaHead(text).inputs, plaHead(text).outputs) {
        std::string error;
        Pla* pla = plaReadText(text, true, &error);
        EXPECT_NE(pla, nullptr) << error;
        fd.addText(text, plaHead(text).type == "fd" ? "14-2" : "14");
        if (pla) r.addText(coverRows(pla->R), "1");
        full = pla && tautology(cubeListOf(pla->F, pla->D, pla->R));
    }
};

TEST_P(BenchComplementTest, TheOffSetIsTheExactComplementOfOnAndDontCareSets) {
    if (GetParam().empty()) GTEST_SKIP() << "no PLA files in " << VORN_BENCH_PLA_DIR;
    const PlaHead head = plaHead(readFile(GetParam()));
    OnAndOff<TruthTable> sets(GetParam());
    const TruthTable &fd = sets.fd, &r = sets.r;
    const uint64_t lastWord = head.outputs % 64 ? (uint64_t(1) << (head.outputs % 64)) - 1 : ~uint64_t(0);
    size_t overlap = 0, missing = 0;
    for (size_t i = 0; i < fd.bits.size(); ++i) {
        const uint64_t all = (i % size_t(fd.words)) == size_t(fd.words - 1) ? lastWord : ~uint64_t(0);
        overlap += (fd.bits[i] & r.bits[i]) != 0;
        missing += ((fd.bits[i] | r.bits[i]) & all) != all;
    }
    EXPECT_EQ(overlap, 0u);
    EXPECT_EQ(missing, 0u);
    EXPECT_TRUE(sets.full);
}

// Above 16 inputs: no row of R meets a row of F or D, and random minterms
// each lie in exactly one of them.
class WideBenchComplementTest : public MinTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(WideBenchComplementTest, TheOffSetIsDisjointFromOnAndDontCareSetsAndFillsTheRest) {
    if (GetParam().empty()) GTEST_SKIP() << "no PLA files in " << VORN_BENCH_PLA_DIR;
    const PlaHead head = plaHead(readFile(GetParam()));
    OnAndOff<PackedRows> sets(GetParam());
    const PackedRows &fd = sets.fd, &r = sets.r;
    EXPECT_FALSE(r.meets(fd));
    EXPECT_TRUE(sets.full);
    std::mt19937_64 random(std::hash<std::string>{}(GetParam()));
    std::vector<uint64_t> minterm(size_t(head.inputs + 63) / 64);
    for (int sample = 0; sample < 300; ++sample) {
        for (uint64_t& w : minterm) w = random();
        // Half the samples start from a row of F or D, where the function is busy.
        if (sample % 2 && !fd.rows.empty()) {
            const PackedRows::Row& row = fd.rows[random() % fd.rows.size()];
            for (size_t w = 0; w < minterm.size(); ++w) minterm[w] = (minterm[w] & ~row.care[w]) | row.value[w];
        }
        std::vector<uint64_t> a = fd.on(minterm), b = r.on(minterm);
        for (int j = 0; j < head.outputs; ++j) {
            const bool inFd = (a[size_t(j) / 64] >> (j % 64)) & 1, inR = (b[size_t(j) / 64] >> (j % 64)) & 1;
            ASSERT_TRUE(inFd != inR) << "sample " << sample << " output " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bench, WideBenchComplementTest, ::testing::ValuesIn(wideBenchFiles()), benchTestName);

INSTANTIATE_TEST_SUITE_P(Bench, BenchComplementTest, ::testing::ValuesIn(smallBenchFiles()), benchTestName);

TEST_F(PlaFileTest, TypesDecideWhichCoverIsDerived) {
    std::string error;
    // fr: the don't-cares are what neither F nor R holds.
    Pla* pla = plaReadText(".i 2\n.o 1\n.type fr\n11 1\n00 0\n.e\n", true, &error);
    ASSERT_NE(pla, nullptr) << error;
    TruthTable d(2, 1);
    d.addText(coverRows(pla->D), "1");
    EXPECT_TRUE(!d.on(0, 0) && d.on(1, 0) && d.on(2, 0) && !d.on(3, 0));
    EXPECT_EQ(pla->F->count, 1);
    // f: a '-' output is not a don't-care, so R covers it.
    pla = plaReadText(".i 2\n.o 1\n.type f\n11 1\n01 -\n", true, &error);
    ASSERT_NE(pla, nullptr) << error;
    TruthTable r(2, 1);
    r.addText(coverRows(pla->R), "1");
    EXPECT_TRUE(r.on(0, 0) && r.on(1, 0) && r.on(2, 0) && !r.on(3, 0));
    // fd (the default): '-' goes to D, '~' nowhere; names are read and ignored.
    PlaFileInfo info;
    pla = plaReadText("# comment\n.i 3\n.o 2\n.ilb a b c\n.ob x y\n.p 2\n1-0 |1~\n0-1 -1\n.end\n", false, &error, &info);
    ASSERT_NE(pla, nullptr) << error;
    EXPECT_EQ(info.type, 3);
    EXPECT_EQ(info.products, 2);
    EXPECT_EQ(coverRows(pla->F), "1-0 10\n0-1 01\n");
    EXPECT_EQ(coverRows(pla->D), "0-1 10\n");
    EXPECT_EQ(pla->R->count, 0);
    // A name line before the first keyword is skipped.
    sweep();
    pla = plaReadText("test2\n.i 3\n.o 2\n1-0 |1~\n0-1 -1\n.e\n", false, &error);
    ASSERT_NE(pla, nullptr) << error;
    EXPECT_EQ(coverRows(pla->F), "1-0 10\n0-1 01\n");
}

TEST_F(PlaFileTest, MalformedHeadersAreReportedAndMalformedRowsAreInternalErrors) {
    struct HeadCase { const char* text; const char* error; };
    const HeadCase heads[] = {
        {".i x\n.o 1\n", "line 1: bad count after .i"},
        {".i 2\n01 1\n.o 1\n", "line 2: a row before .i and .o"},
        {"01 1\n", "line 1: no .i and .o"},  // before any keyword: a name line
        {".i 2\n.o 1\n.mv 3 1\n", "line 3: keyword not taken: .mv"},
        {".i 2\n.o 1\n.type fx\n", "line 3: type not taken: fx"},
        {".i 2\n.o 1\n01 1\n.i 3\n", "line 4: .i after the first row"},
        {"", "line 0: no .i and .o"},
    };
    for (const HeadCase& c : heads) {
        std::string error;
        EXPECT_EQ(plaReadText(c.text, false, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.error);
        sweep();
    }
    struct RowCase { const char* text; const char* code; };
    // A row may go on over the next lines; one left unfinished before a keyword
    // or the end goes to the parser as it is.
    std::string error;
    Pla* pla = plaReadText(".i 3\n.o 2\n01\n0 1\n0 #\n.e\n", false, &error);
    ASSERT_NE(pla, nullptr) << error;
    EXPECT_EQ(coverRows(pla->F), "010 10\n");
    sweep();
    const RowCase rows[] = {
        {".i 3\n.o 2\n01\n", "[1017vm]"},      // the row ends inside its inputs
        {".i 3\n.o 2\n010 1\n", "[1019vm]"},   // ... inside its outputs
        {".i 3\n.o 2\n010 1\n.e\n", "[1019vm]"},
        {".i 3\n.o 2\n01x 10\n", "[1020vm]"},  // a character an input does not allow
        {".i 3\n.o 2\n010 1x\n", "[1020vm]"},  // ... an output does not allow
    };
    for (const RowCase& c : rows) {
        std::string out = fatalOutput([&] {
            std::string error;
            plaReadText(c.text, false, &error);
        });
        EXPECT_NE(out.find(std::string(c.code) + " program error:  \n"), std::string::npos) << c.text << out;
        sweep();
    }
    // A text that ends inside the inputs without a newline.
    cubeSetup(3, 1);
    pla = plaNew(3);
    std::string out = fatalOutput([&] { rowParse(pla, "01"); });
    EXPECT_NE(out.find("[1020vm]"), std::string::npos) << out;
}
