// The signal table of a loaded design: which symbol an ORDER name stands
// for, the FIELD members, the feedback partners, the cell slots with their
// term numbers and the fault ids of the product-term rows.
#include <filesystem>

#include "abswriter.h"
#include "driver.h"
#include "files/absfile.h"
#include "front/lists.h"
#include "model/engine.h"
#include "pass.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

class SimSignals : public SimUnit {
protected:
    // Loads the design as the run's first steps do.
    void load(const std::string& abs) {
        absWriteFile(tmp.file("d.abs"), abs);
        passCopyArgs(driverArgs(tmp.file("d.pld")));
        simSplitSource(slots[5].c_str());
        engLoadModel();
        absBuildFields();
    }
    TempDir tmp;
};

// A name on an input-side feature and on a buried node is the input,
// wherever it stands; a name that qualifies nowhere is its first symbol.
TEST_F(SimSignals, OrderNamesFindTheirSignal) {
    load("header part=v16l8\npseudo\n"
         "symbol a pin=20 type=9 flags=0x40\n"   // 2: a node
         "symbol a pin=2 type=2 flags=0x80 lin=2\n"  // 3: the input with its feature
         "symbol b pin=3 type=2 flags=0x80 lin=3\n"  // 4: a plain input
         "symbol b pin=3 type=2 flags=0x80 lin=3\n"
         "symbol o pin=19 type=2 flags=0x40 lcell=1\n"  // 6: drives a cell with state
         "end\n");
    EXPECT_EQ(absFindSignal("a"), 3);
    EXPECT_EQ(absFindSignal("b"), 4);
    EXPECT_EQ(absFindSignal("o"), 6);
    EXPECT_EQ(absFindSignal("A"), -1);
    EXPECT_EQ(absFindSignal("c"), -1);
}

// The members of a two-term FIELD frame: the first term's come first, each
// in its sense; a duplicate name queues error 15 and adds to the field.
TEST_F(SimSignals, FieldsFromTheirFrames) {
    load("header part=p16l8\npseudo\n"
         "symbol a pin=2 type=2\nsymbol b pin=3 type=2\nsymbol c pin=4 type=2\n"
         "symbol f type=1\nsymbol g type=1\n"
         "frame fflags=0x80\nrow f : c !a\nrow f : b\n"
         "frame fflags=0x80\nrow g : b\n"
         "end\n");
    EXPECT_EQ(fieldMembers("f"), "!a,c,b");
    EXPECT_EQ(fieldMembers("g"), "b");
    EXPECT_EQ(messages(), Lines{});
}

// A registered output's partner is the last same-named symbol on the pin's
// register feedback; without one it is its own column; all else 0.
TEST_F(SimSignals, FeedbackPartners) {
    load("header part=p16r8\npseudo\n"
         "symbol q pin=19 type=2 flags=0x40 lcell=1\n"  // 2
         "symbol q pin=19 type=2 flags=0x80 lin=19\n"   // 3
         "symbol q pin=19 type=2 flags=0x80 lin=19\n"   // 4
         "symbol r pin=18 type=2 flags=0x40 lcell=3\n"  // 5
         "symbol i pin=2 type=2 flags=0x80 lin=2\n"     // 6
         "end\n");
    std::vector<int16_t> partners;
    absFeedbackPartners(partners);
    EXPECT_EQ(partners, (std::vector<int16_t>{0, 0, 4, 0, 0, 5, 0}));
}

// Terms are numbered in file order over the cells; a fault id is the first
// fuse of a row: the cell's first row fuse plus the row times the row width.
TEST_F(SimSignals, CellSlotsAndFaultIds) {
    load("header part=p16r8\npseudo\n"
         "symbol a pin=2 type=2 flags=0x80 lin=2\n"
         "symbol q pin=18 type=2 flags=0x40 lcell=3\n"
         "symbol r pin=19 type=2 flags=0x40 lcell=1\n"
         "frame cell=2\nrow q : a\nrow q : !a\n"
         "frame cell=1\nrow r : a\nrow r : q\nrow r : !q\n"
         "end\n");
    const EngineModel& m = engModel();
    ASSERT_EQ(m.cells.size(), 9u);  // the p16r8's ncell
    EXPECT_TRUE(m.cells[2].used);
    EXPECT_EQ(m.cells[2].first, 0);
    EXPECT_EQ(m.cells[1].first, 2);
    EXPECT_EQ(m.cells[1].cnt, 3);
    EXPECT_EQ(m.terms, 5);
    EXPECT_FALSE(m.cells[3].used);
    const std::pair<uint32_t, int> ids[] = {{256, 0}, {288, 1}, {320, -1}, {0, 2}, {32, 3}, {64, 4}, {96, -1},
                                            {1, -1}, {512, -1}};
    for (auto [id, term] : ids) EXPECT_EQ(engFaultTerm(id), term) << id;
}

TEST(SimHeaderTexts, EqualOnceBlanksAreSkipped) {
    EXPECT_EQ(hdrTextsEqual("my  design 1", " mydesign1 "), 0);
    EXPECT_EQ(hdrTextsEqual("", "   "), 0);
    EXPECT_NE(hdrTextsEqual("abc", "abd"), 0);
    EXPECT_NE(hdrTextsEqual("abc", "ab"), 0);
    EXPECT_NE(hdrTextsEqual("ABC", "abc"), 0);
}

}  // namespace

namespace {

// The virtual build's symbol step: "_CLOCK" and "_COE" take pins 1 and 2,
// a symbol without pin that has no cell or is used becomes an input of
// record 0, and an input without a cell loses its declared polarity.
TEST_F(SimSignals, VirtualBuildSymbolStep) {
    struct Expect {
        int pin, lin;
        bool dpol;
    };
    const Expect kesta[] = {{9, -1, false}, {0, -1, false}, {5, 3, true}, {0, -1, true}, {0, 4, true}, {0, -1, true}};
    const Expect virtual_[] = {{1, -1, false}, {2, -1, false}, {5, 3, false}, {0, 0, false}, {0, 0, true},
                               {0, -1, true}};
    for (const bool virtualBuild : {false, true}) {
        SCOPED_TRACE(virtualBuild ? "virtual" : "kesta");
        passReset();
        simSelectBuild(virtualBuild);
        load("header part=p16l8\npseudo\n"
             "symbol _CLOCK pin=9 type=3\n"
             "symbol _COE type=3\n"
             "symbol i pin=5 type=2 flags=0x90 lin=3\n"     // an input pin without cell
             "symbol n type=3 flags=0x10\n"                 // no pin, no cell
             "symbol u type=3 flags=0x90 lin=4 lcell=2\n"   // no pin, used, a cell
             "symbol q type=3 flags=0x10 lcell=3\n"         // no pin, a cell, not used
             "end\n");
        simSelectBuild(false);
        for (int i = 0; i < 6; ++i) {
            const SymbolEntry& s = absSymbol(i + 2);
            const Expect& e = (virtualBuild ? virtual_ : kesta)[i];
            EXPECT_EQ(s.pin, e.pin) << s.name;
            EXPECT_EQ(s.lin, e.lin) << s.name;
            EXPECT_EQ((s.flags & tfDpol) != 0, e.dpol) << s.name;
        }
    }
}

}  // namespace
