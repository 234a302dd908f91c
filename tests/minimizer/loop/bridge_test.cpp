// Term records as PLA and back: with the minimizer replaced by "F as read"
// the records come back byte for byte (deleted rows dropped); the write-back
// cases of groups, growth and shared cubes; and a level with a kept
// exclusive-or whose records keep their functions through a real change of
// the cover, judged by an evaluator of the rows written here.
#include <gtest/gtest.h>

#include <vector>

#include "loop/bridge.h"
#include "cubes/complement.h"
#include "mintest.h"

namespace {

// One row of a test record: its literal text and the kind word, which frameOf writes as the first
// word of the row's middle part.
struct RowSpec {
    std::string literals;  // per column '-', '0' or '1'
    uint16_t kind;
};

// Each row is three parts of W words: the owner columns (the same for every row), the literal
// mask, whose first word takes the kind, and the polarity; '-' leaves a column out, '0' sets its
// mask bit, '1' sets mask and polarity bits. The level goes into fflags, where runLevel reads its
// low three bits.
TermFrame frameOf(int nvar, int level, std::vector<int> owners, std::vector<RowSpec> rows) {
    TermFrame f;
    f.header.fflags = uint16_t(level);
    f.header.nvar = uint16_t(nvar);
    f.header.cnt = uint16_t(rows.size());
    f.header.ptmax = 8;
    const size_t W = tfPtbase(unsigned(nvar));
    f.body.assign(rows.size() * 3 * W, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        uint16_t* var = f.row(r);
        uint16_t* dat = var + W;
        uint16_t* pol = var + 2 * W;
        for (int o : owners) tfSetBit(var, unsigned(o));
        dat[0] = rows[r].kind;
        for (int i = 0; i < nvar; ++i) {
            if (rows[r].literals[size_t(i)] == '-') continue;
            tfSetBit(dat, unsigned(i));
            if (rows[r].literals[size_t(i)] == '1') tfSetBit(pol, unsigned(i));
        }
    }
    return f;
}

// The record as the next pass reads it: deleted rows gone, the last row ends
// the record.
TermFrame withoutDeleted(const TermFrame& f) {
    TermFrame g = f;
    const size_t rw = tfRowWords(f.header.nvar), W = tfPtbase(f.header.nvar);
    g.body.clear();
    for (size_t r = 0; r < f.header.cnt; ++r)
        if (f.row(r)[W] != tfRowDeleted) g.body.insert(g.body.end(), f.row(r), f.row(r) + rw);
    g.header.cnt = uint16_t(g.body.size() / rw);
    // When the record's last row was deleted, the last kept row still reads as next; it is
    // rewritten to last so the record still ends.
    if (g.header.cnt && g.row(g.header.cnt - 1)[W] == tfRowNext) g.row(g.header.cnt - 1)[W] = tfRowLast;
    return g;
}

// Column values of an assignment: columns 0 and 1 are the constants.
bool column(uint32_t a, int i) { return i == 0 ? false : i == 1 ? true : ((a >> i) & 1); }

bool rowTrue(const TermFrame& f, size_t r, uint32_t a) {
    const size_t W = tfPtbase(f.header.nvar);
    const uint16_t* dat = f.row(r) + W;
    const uint16_t* pol = f.row(r) + 2 * W;
    for (int i = 0; i < f.header.nvar; ++i)
        if (tfTestBit(dat, unsigned(i)) && column(a, i) != tfTestBit(pol, unsigned(i))) return false;
    return true;
}

// The record's function: the OR of its rows, or with a group end the first
// group's OR exclusive-or the second's.
bool recordValue(const TermFrame& f, uint32_t a) {
    const size_t W = tfPtbase(f.header.nvar);
    bool group[2] = {false, false};
    int g = 0;
    for (size_t r = 0; r < f.header.cnt; ++r) {
        const uint16_t kind = f.row(r)[W];
        if (kind == tfRowDeleted) continue;
        group[g] = group[g] || rowTrue(f, r, a);
        // Only the first group end switches to the second group, so a record without one leaves
        // group[1] false and gives the plain OR.
        if (kind == tfRowGroupEnd && g == 0) g = 1;
    }
    return group[0] != group[1];
}

// The pointers point into records, which must not grow while they are in use.
std::vector<TermFrame*> pointers(std::vector<TermFrame>& records) {
    std::vector<TermFrame*> p;
    for (TermFrame& r : records) p.push_back(&r);
    return p;
}

// One minimization run of a level with `step` in place of the minimizer.
template <class Step> void run(RecordList list, int level, Step step) {
    Pla* pla = plaNew(3);
    // Build and finish must both succeed before the step stands in for the minimizer; a failed
    // assert ends only this call.
    ASSERT_TRUE(plaBuild(pla, level, list));
    ASSERT_TRUE(plaFinish(pla, level, list));
    step(pla);
    coverWriteBack(pla, level, list);
    plaFree(pla);
    sweep();
}

// Runs a level as the driver does: the records with a group end alone, in two
// runs each, the others together.
template <class Step> void runLevel(std::vector<TermFrame>& records, int level, Step step) {
    // Records of the level without a group end share one run; records of other levels never enter
    // any run.
    std::vector<TermFrame*> joint;
    for (TermFrame& r : records)
        if (!recordHasGroupEnd(r) && (r.header.fflags & 7) == level) joint.push_back(&r);
    if (!joint.empty()) run(RecordList(joint), level, step);
    for (TermFrame& r : records) {
        if ((r.header.fflags & 7) != level || !recordHasGroupEnd(r)) continue;
        TermFrame* one[] = {&r};
        run(RecordList(one), level, step);
        // After the first of two runs the bridge waits for the second group; the second run
        // returns it to None.
        EXPECT_EQ(bridgeGroupState(), GroupState::SecondPending);
        run(RecordList(one), level, step);
        EXPECT_EQ(bridgeGroupState(), GroupState::None);
    }
}

void asRead(Pla*) {}

// Row text: literals as '-', '0' or '1', then the owner bits, then the kind word.
std::string rowsText(const TermFrame& f) {
    const size_t W = tfPtbase(f.header.nvar);
    std::string s;
    for (size_t r = 0; r < f.header.cnt; ++r) {
        for (int i = 0; i < f.header.nvar; ++i) {
            const uint16_t* row = f.row(r);
            s += !tfTestBit(row + W, unsigned(i)) ? '-' : tfTestBit(row + 2 * W, unsigned(i)) ? '1' : '0';
        }
        s += " ";
        for (int i = 0; i < f.header.nvar; ++i) s += tfTestBit(f.row(r), unsigned(i)) ? '1' : '0';
        s += ' ' + std::to_string(f.row(r)[W]) + "\n";
    }
    return s;
}

}  // namespace

class BridgeTest : public MinTest {
protected:
    void SetUp() override {
        MinTest::SetUp();
        // Clears the group state so a second group left pending by another test cannot reach this
        // one.
        bridgeReset();
    }
};

TEST_F(BridgeTest, RecordsThroughThePlaAndBackAreByteIdentical) {
    struct Case {
        const char* name;
        std::vector<TermFrame> records;
    };
    std::vector<Case> cases;
    cases.push_back({"one output",
                     {frameOf(7, 4, {6}, {{"--0-1--", 1}, {"---01--", 1}, {"-0----1", 1}, {"--1-111", 0}})}});
    cases.push_back({"several outputs jointly",
                     {frameOf(8, 4, {6}, {{"--0-1---", 1}, {"---01---", 0}}),
                      frameOf(8, 1, {7}, {{"--1-----", 0}}),
                      frameOf(8, 4, {7}, {{"--0-1---", 1}, {"----0--1", 1}, {"--11----", 0}}),
                      frameOf(8, 4, {5}, {{"------1-", 0}})}});
    cases.push_back({"a record of two groups",
                     {frameOf(6, 3, {5}, {{"--1---", 1}, {"---0--", 2}, {"--0-1-", 1}, {"----1-", 0}})}});
    cases.push_back({"deleted rows dropped",
                     {frameOf(6, 2, {4}, {{"--1---", 4}, {"--1---", 1}, {"---0-1", 4}, {"---1-1", 1}, {"-----0", 4}})}});
    cases.push_back({"two groups with deleted rows",
                     {frameOf(6, 4, {5}, {{"--1---", 1}, {"---1--", 4}, {"---0--", 2}, {"--0---", 4}, {"----1-", 0}})}});
    cases.push_back({"twenty columns, two vector words",
                     {frameOf(20, 4, {18}, {{"--1-------------0---", 1}, {"-----------------01-", 0}}),
                      frameOf(20, 4, {19}, {{"---------------1---0", 0}})}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TermFrame> expected;
        // asRead hands F back unchanged, so the only expected change is dropped deleted rows and
        // the end mark.
        for (const TermFrame& r : c.records) expected.push_back(withoutDeleted(r));
        // Levels 2 to 4 run in turn; runLevel skips records of other levels, so the level-1 record
        // is never touched.
        for (int level : {2, 3, 4}) runLevel(c.records, level, asRead);
        ASSERT_EQ(c.records.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(c.records[i].header.cnt, expected[i].header.cnt) << i;
            EXPECT_TRUE(c.records[i].body == expected[i].body) << i << "\n"
                                                              << rowsText(c.records[i]) << "expected\n"
                                                              << rowsText(expected[i]);
        }
    }
}

TEST_F(BridgeTest, RowTextsAndTheAlwaysTrueLiteral) {
    TermFrame f = frameOf(4, 4, {3}, {{"01-1", 1}, {"----", 0}});
    // rowNext yields one text per row, literals then owner columns, and false after the last.
    rowStart(f);
    std::string text;
    ASSERT_TRUE(rowNext(text));
    EXPECT_EQ(text, "01-1 0001\n");
    ASSERT_TRUE(rowNext(text));
    EXPECT_EQ(text, "---- 0001\n");  // a row without literals reads as all '-'
    EXPECT_FALSE(rowNext(text));
    TermFrame* list[] = {&f};
    run(RecordList(list), 4, asRead);
    // The empty row comes back as -1--: it gets the literal of column 1, the constant true column,
    // so its function is unchanged.
    EXPECT_EQ(rowsText(f), "01-1 0001 1\n-1-- 0001 0\n");  // written back with column 1

    uint16_t v[2], d[2], p[2];
    rowToVectors("---- 0000", 4, v, d, p);
    EXPECT_EQ(d[1], 1u);  // no owner: column 0
    EXPECT_EQ(p[1], 1u);
    // A null row text is a program error.
    std::string out = fatalOutput([&] { rowToVectors(nullptr, 4, v, d, p); });
    EXPECT_NE(out.find("[1002vm] program error:  \n"), std::string::npos) << out;
}

TEST_F(BridgeTest, WriteBackCases) {
    // Empties F without freeing it, as if the first group minimized to nothing.
    auto clearF = [](Pla* pla) { pla->F->count = 0; };
    {
        SCOPED_TRACE("a first group that minimizes to nothing leaves the second group alone");
        TermFrame f = frameOf(5, 4, {4}, {{"--1--", 1}, {"---0-", 2}, {"--0-1", 1}, {"---1-", 0}});
        TermFrame* one[] = {&f};
        run(RecordList(one), 4, clearF);
        // The record is left with no rows while the second group is still pending; the second run
        // then writes the second group back alone.
        EXPECT_EQ(f.header.cnt, 0);
        EXPECT_EQ(bridgeGroupState(), GroupState::SecondPending);
        run(RecordList(one), 4, asRead);
        EXPECT_EQ(rowsText(f), "--0-1 00001 1\n---1- 00001 0\n");
    }
    {
        SCOPED_TRACE("an empty second group: the first group's last row ends the record");
        TermFrame f = frameOf(5, 4, {4}, {{"--1--", 1}, {"---0-", 2}});
        TermFrame* one[] = {&f};
        run(RecordList(one), 4, asRead);
        EXPECT_EQ(rowsText(f), "--1-- 00001 1\n---0- 00001 2\n");
        // The second run has no rows to add, so the first group's last row has its kind rewritten
        // from 2 to 0 and ends the record.
        run(RecordList(one), 4, asRead);
        EXPECT_EQ(rowsText(f), "--1-- 00001 1\n---0- 00001 0\n");
        EXPECT_EQ(bridgeGroupState(), GroupState::None);
    }
    {
        SCOPED_TRACE("more cubes than rows: new rows carry the owner columns");
        TermFrame f = frameOf(5, 4, {3, 4}, {{"--1--", 0}});
        TermFrame* one[] = {&f};
        run(RecordList(one), 4, [](Pla* pla) {
            // The cubes' output parts name owners 3 and 4, then owner 3 only, yet each new row
            // gets the record's owner columns 00011.
            pla->F = coverAddCube(pla->F, cubeOf("-0---", "00011"));
            pla->F = coverAddCube(pla->F, cubeOf("0-0--", "00010"));
        });
        EXPECT_EQ(rowsText(f), "--1-- 00011 1\n-0--- 00011 1\n0-0-- 00011 0\n");
    }
    {
        SCOPED_TRACE("a cube of two outputs goes into both records; a level apart is left alone");
        std::vector<TermFrame> records = {frameOf(6, 4, {4}, {{"--1---", 0}}), frameOf(6, 3, {4}, {{"---1--", 0}}),
                                          frameOf(6, 4, {5}, {{"--0---", 1}, {"---0--", 0}})};
        const TermFrame other = records[1];
        auto list = pointers(records);
        run(RecordList(list), 4, [](Pla* pla) {
            pla->F->count = 0;
            // The cube's outputs are columns 4 and 5; each level-4 record gets a row carrying only
            // its own owner, and the level-3 record keeps its body.
            pla->F = coverAddCube(pla->F, cubeOf("--10--", "000011"));
        });
        EXPECT_EQ(rowsText(records[0]), "--10-- 000010 0\n");
        EXPECT_EQ(rowsText(records[2]), "--10-- 000001 0\n");
        EXPECT_TRUE(records[1].body == other.body);
        Pla* pla = plaNew(3);
        // No record in the list is of level 2, and build and finish both answer false for it.
        EXPECT_FALSE(plaBuild(pla, 2, RecordList(list)));
        EXPECT_FALSE(plaFinish(pla, 2, RecordList(list)));
    }
}

TEST_F(BridgeTest, AJointLevelWithAKeptExclusiveOrKeepsEveryFunction) {
    // The stand-in minimizer replaces F by the complement of the derived off-set:
    // the same function in other cubes.
    auto recover = [](Pla* pla) {
        // The complement of the off-set R covers the same function in other cubes; the old F is
        // freed only after the new one is made.
        Cover* F = complement(cubeListOf(pla->R));
        coverFree(pla->F);
        pla->F = F;
    };
    // A plain record, a two-group record, a level-1 record that runLevel skips, and a level-4
    // record sharing owner 8 with it.
    std::vector<TermFrame> records = {
        frameOf(9, 4, {6}, {{"--1-0----", 1}, {"--0--1---", 1}, {"---11----", 0}}),
        frameOf(9, 4, {7}, {{"--1------", 1}, {"---0-----", 2}, {"--01-----", 1}, {"----1-0--", 4}, {"-----1---", 0}}),
        frameOf(9, 1, {8}, {{"--1----1-", 0}}),
        frameOf(9, 4, {8}, {{"--1-0----", 1}, {"--1-1----", 1}, {"------1--", 0}}),
    };
    const std::vector<TermFrame> before = records;
    runLevel(records, 4, recover);
    // Every assignment of columns 2 to 8 must give each record the value it had before.
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        for (uint32_t a = 0; a < (1u << 9); a += 4)  // columns 0 and 1 are constants
            ASSERT_EQ(recordValue(records[i], a), recordValue(before[i], a)) << "assignment " << a << "\n"
                                                                             << rowsText(records[i]);
    }
    EXPECT_NE(rowsText(records[0]), rowsText(before[0]));  // the cover did change
}
