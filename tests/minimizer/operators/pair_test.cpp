// Variable pairs: the checks of the pair list, a small PLA paired by hand,
// and random PLAs whose paired covers are judged point by point against the
// covers as read (an evaluator of the printed rows written here), also after
// a level-4 minimization over the four-valued variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "covercheck.h"
#include "loop/minloop.h"
#include "operators/pair.h"
#include "loop/plafile.h"

namespace {

void setPairs(Pla* pla, std::vector<int>& a, std::vector<int>& b) {
    pla->pairCount = int(a.size());
    pla->pairA = a.data();
    pla->pairB = b.data();
}

// One printed row of the paired structure: the kept binary inputs, then a
// group of four characters per pair (values 00, 01, 10, 11), then the outputs.
struct PairedRow {
    std::string binary, outputs;
    std::vector<std::string> pairs;
};

PairedRow parseRow(const std::string& text, size_t pairs) {
    std::istringstream in(text);
    PairedRow r;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // With no binary input left the row begins with a blank.
    const bool noBinary = !text.empty() && text[0] == ' ';
    size_t at = 0;
    if (!noBinary) r.binary = words.at(at++);
    for (size_t k = 0; k < pairs; ++k) r.pairs.push_back(words.at(at++));
    r.outputs = words.at(at++);
    return r;
}

// The rows of A hold the point (bits of the inputs as read, output j).
bool pairedHolds(const std::vector<PairedRow>& rows, const std::vector<int>& kept, const std::vector<int>& a,
                 const std::vector<int>& b, const std::vector<int>& bits, int j) {
    for (const PairedRow& r : rows) {
        bool in = r.outputs[size_t(j)] == '1';
        for (size_t v = 0; v < kept.size() && in; ++v)
            in = r.binary[v] == '-' || r.binary[v] == char('0' + bits[size_t(kept[v])]);
        for (size_t k = 0; k < a.size() && in; ++k)
            in = r.pairs[k][size_t(2 * bits[size_t(a[k] - 1)] + bits[size_t(b[k] - 1)])] == '1';
        if (in) return true;
    }
    return false;
}

std::vector<PairedRow> printedRows(const Cover* A, size_t pairs) {
    std::vector<PairedRow> rows;
    for (int i = 0; i < A->count; ++i) rows.push_back(parseRow(cubePrint(coverCube(A, i)), pairs));
    return rows;
}

// The inputs (numbered from 0) that no pair takes.
std::vector<int> keptInputs(const std::vector<int>& a, const std::vector<int>& b, int inputs) {
    std::vector<int> kept;
    for (int k = 1; k <= inputs; ++k)
        if (std::find(a.begin(), a.end(), k) == a.end() && std::find(b.begin(), b.end(), k) == b.end())
            kept.push_back(k - 1);
    return kept;
}

// The input values of minterm m, input 0 the highest bit as truth.h has it.
std::vector<int> mintermBits(uint32_t m, int inputs) {
    std::vector<int> bits(static_cast<size_t>(inputs), 0);
    for (int k = 0; k < inputs; ++k) bits[size_t(k)] = int((m >> (inputs - 1 - k)) & 1);
    return bits;
}

// Every point of a cover as read (its table) against the paired cover.
void expectSameFunction(const TruthTable& table, const Cover* paired, const std::vector<int>& a,
                        const std::vector<int>& b) {
    const std::vector<int> kept = keptInputs(a, b, table.inputs);
    const std::vector<PairedRow> rows = printedRows(paired, a.size());
    for (uint32_t m = 0; m < (1u << table.inputs); ++m)
        for (int j = 0; j < table.outputs; ++j)
            ASSERT_EQ(pairedHolds(rows, kept, a, b, mintermBits(m, table.inputs), j), table.on(m, j))
                << "minterm " << m << " output " << j;
}

}  // namespace

using PairTest = MinTest;

TEST_F(PairTest, EachMemberOfEachPairIsChecked) {
    struct Case {
        std::vector<int> a, b;
        int code;
    } cases[] = {
        {{0}, {2}, 1015},           // below 1
        {{5}, {2}, 1015},           // above the four inputs
        {{1}, {5}, 1016},
        {{1}, {0}, 1016},
        {{2}, {2}, 1016},           // a variable paired with itself
        {{1, 2}, {2, 3}, 1015},     // the second pair's first member is paired already
        {{1, 2}, {3, 3}, 1016},
        {{1, 3}, {2, 0}, 1016},
    };
    for (Case& c : cases) {
        sweep();
        Pla* pla = readPla(".i 4\n.o 1\n01-1 1\n.e\n");
        setPairs(pla, c.a, c.b);
        const std::string out = fatalOutput([&] { pairVariables(pla); });
        EXPECT_EQ(out, '[' + std::to_string(c.code) + "vm] program error:  \n")
            << ::testing::PrintToString(c.a) << ::testing::PrintToString(c.b);
    }
}

TEST_F(PairTest, APairBecomesAFourValuedVariableAfterTheBinaryInputs) {
    Pla* pla = readPla(".i 4\n.o 2\n01-1 10\n1-0- 01\n.e\n");
    std::vector<int> a = {3}, b = {1};  // x is input 3, y input 1
    setPairs(pla, a, b);
    pairVariables(pla);
    ASSERT_EQ(cubeInfo.numBinary, 2);
    ASSERT_EQ(cubeInfo.numVars, 4);
    EXPECT_EQ(cubeInfo.partSize[2], 4);
    EXPECT_EQ(cubeInfo.sparse[2], 0) << "a paired variable is not sparse";
    EXPECT_EQ(cubeInfo.sparse[3], 1);
    // Inputs 2 and 4 stay; input 3 '-' and input 1 '0' allow 00 and 10.
    char text[200];
    std::snprintf(text, sizeof text, "%s|%s|%s", cubePrint1(coverCube(pla->F, 0)), cubePrint2(coverCube(pla->F, 1)),
                  cubePrint3(coverCube(pla->R, 0)));
    // Three printers, three buffers: each text stays until its own printer runs.
    EXPECT_EQ(std::string(text), "11 1010 10|-- 0100 01|" + cubePrint(coverCube(pla->R, 0)));
}

TEST_F(PairTest, PairedCoversKeepTheirFunction) {
    std::mt19937 random(4110);
    for (int round = 0; round < 40; ++round) {
        const int inputs = 2 + round % 6, outputs = 1 + round % 3;
        sweep();
        const std::string text = randomPla(random, inputs, outputs, 2 + round % 9);
        SCOPED_TRACE(text);
        Pla* pla = readPla(text);
        const TruthTable on = coverTable(pla->F), dc = coverTable(pla->D), off = coverTable(pla->R);
        // As many pairs as fit, up to three, of inputs in a shuffled order.
        std::vector<int> order(static_cast<size_t>(inputs), 0);
        for (int k = 0; k < inputs; ++k) order[size_t(k)] = k + 1;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<int> a, b;
        for (size_t k = 0; k + 1 < order.size() && a.size() < size_t(1 + round % 3); k += 2) {
            a.push_back(order[k]);
            b.push_back(order[k + 1]);
        }
        SCOPED_TRACE(::testing::PrintToString(a) + ::testing::PrintToString(b));
        setPairs(pla, a, b);
        pairVariables(pla);
        ASSERT_EQ(cubeInfo.numBinary, inputs - 2 * int(a.size()));
        expectSameFunction(on, pla->F, a, b);
        expectSameFunction(dc, pla->D, a, b);
        expectSameFunction(off, pla->R, a, b);
        // The level-4 loop works over the four-valued variables as well.
        const int before = pla->F->count;
        pla->F = espressoLoop(pla->F, pla->D, pla->R);
        EXPECT_LE(pla->F->count, before);
        const std::vector<int> kept = keptInputs(a, b, inputs);
        const std::vector<PairedRow> rows = printedRows(pla->F, a.size());
        for (uint32_t m = 0; m < (1u << inputs); ++m)
            for (int j = 0; j < outputs; ++j) {
                const bool got = pairedHolds(rows, kept, a, b, mintermBits(m, inputs), j);
                if (on.on(m, j) && !dc.on(m, j)) {
                    ASSERT_TRUE(got) << "minterm " << m << " output " << j << " lost";
                }
                if (got) {
                    ASSERT_TRUE(on.on(m, j) || dc.on(m, j)) << "minterm " << m << " output " << j << " added";
                }
            }
    }
}

