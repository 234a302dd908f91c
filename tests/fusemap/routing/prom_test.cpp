// The PROM word map and the ASCII-hex file, the modules called directly on
// PROMs of four address inputs set up in memory: the words each case's
// terms set, as the hex file writes them for the word width, and the
// messages of the map.
#include <cstdio>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "routing/prom.h"

namespace {

using Terms = std::vector<std::vector<std::pair<int, bool>>>;

class PromMap : public ProgramUnit {
public:  // the cases of a table set themselves up
    // Address bit k on pin k + 1 (input record k + 1); output k on pin 10 + k,
    // word bit k, its cells 2k + 1 and 2k + 2.
    void prom(int opins, int npts) {
        restart();
        wpResetList();
        setArgs("", "0");
        DeviceRecord d;
        GeneralRecord& g = d.general;
        g.arch = 4;
        g.npins = 18;
        g.ipins = 4;
        g.opins = uint8_t(opins);
        g.npts = uint16_t(npts);
        g.nfuses = 128;
        g.ncell = uint16_t(opins + 1);
        d.inputs.resize(5);
        for (int k = 0; k < 4; ++k) {
            d.inputs[size_t(k + 1)].pin = uint16_t(k + 1);
            d.inputs[size_t(k + 1)].tcol = uint8_t(k);
        }
        d.cells.resize(size_t(2 * opins + 1));
        for (int k = 0; k < opins; ++k) {
            CellRecord& out = d.cells[size_t(2 * k + 1)];
            out.cid = uint16_t(k + 1);
            out.pin = uint16_t(10 + k);
            out.prim = 1;
            out.ofuse = uint32_t(k);
            CellRecord& pt = d.cells[size_t(2 * k + 2)];
            pt.cid = uint16_t(k + 1);
            pt.pin = uint16_t(10 + k);
            pt.type = 14;
            pt.ptmax = 16;
        }
        dev() = d;
        for (int k = 0; k < 4; ++k)
            address[k] = symbol(testSymbol(("a" + std::to_string(k)).c_str(), "", k + 1, 0, k + 1, -1, -1, tfRhsv));
    }
    // Output k with its terms over address bits (bit, true?) or the constant
    // columns (tfColFalse, tfColTrue as bits -1 and -2).
    int output(int k, const Terms& terms, uint8_t flags = 0) {
        const int y = symbol(testSymbol(("y" + std::to_string(k)).c_str(), "", 10 + k, 0, -1, 2 * k + 1, 2 * k + 2,
                                        uint8_t(flags | tfLhsv)));
        Terms columns;
        for (const auto& t : terms) {
            std::vector<std::pair<int, bool>> c;
            for (auto [bit, positive] : t)
                c.push_back({bit == -1 ? tfColFalse : bit == -2 ? tfColTrue : address[bit], positive});
            columns.push_back(c);
        }
        if (!columns.empty()) sum(y, columns);
        return y;
    }
    // design.hex with its control characters named and CR LF as LF.
    std::string hexText() const {
        std::string out;
        for (char c : readFile(dir / "design.hex")) {
            if (c == '\r') continue;
            out += c == 2 ? std::string("<STX>") : c == 3 ? std::string("<ETX>") : std::string(1, c);
        }
        return out;
    }
    static std::string expected(const std::string& name) {
        return readFile(std::string(PASSC_TEST_EXPECTED) + "/" + name);
    }

    int address[4] = {};
};

TEST_F(PromMap, HexFileOfEachWidthAndTerm) {
    struct Case {
        const char* file;
        int opins, npts;
        void (*outputs)(PromMap&);
    } cases[] = {
        // y0 = a0: the odd addresses
        {"prom_odd.hex", 2, 16, [](PromMap& p) { p.output(0, {{{0, true}}}); }},
        // the same output inverted: 1 at every address, cleared at the odd ones
        {"prom_inverted.hex", 2, 16, [](PromMap& p) { p.output(0, {{{0, true}}}, tfDpol); }},
        // a term with the constant 0 sets nothing; the constant 1 every word
        {"prom_constant.hex", 2, 16,
         [](PromMap& p) {
             p.output(0, {{{0, true}}, {{1, true}, {-1, true}}});
             p.output(1, {{{-2, true}}});
         }},
        // six bits: the file keeps each word's low four
        {"prom_width6.hex", 6, 16,
         [](PromMap& p) {
             p.output(0, {{{0, true}}});
             p.output(4, {{{3, false}}});
             p.output(5, {{{3, true}, {2, true}}});
         }},
        // 20 words of 4 address bits: the last four only hold the inverted bit
        {"prom_npts20.hex", 2, 20,
         [](PromMap& p) {
             p.output(0, {{{0, true}}});
             p.output(1, {}, tfDpol);
         }},
        {"prom_width4.hex", 4, 16,
         [](PromMap& p) {
             p.output(0, {{{0, true}}});
             p.output(3, {{{3, true}}, {{2, true}}});
         }},
        {"prom_width12.hex", 12, 16,
         [](PromMap& p) {
             p.output(0, {{{0, true}}});
             p.output(11, {{{3, false}}});
         }},
        {"prom_width16.hex", 16, 16,
         [](PromMap& p) {
             p.output(8, {{{0, false}}});
             p.output(15, {{{0, true}, {1, true}, {2, true}, {3, true}}});
         }},
    };
    for (const Case& c : cases) {
        prom(c.opins, c.npts);
        c.outputs(*this);
        promBuild(sec(), lib());
        promWriteHex(drvView());
        EXPECT_EQ(messages(), std::vector<std::string>{}) << c.file;
        EXPECT_EQ(hexText(), expected(c.file)) << c.file;
    }
}

// Named as the JEDEC file: after the design, or the source with option n.
TEST_F(PromMap, HexFileNamedAsTheJedecFile) {
    struct Case {
        const char* options;
        const char* design;
        const char* file;
        std::vector<std::string> messages;
    } cases[] = {
        {"", "seg", "seg.hex", {}},
        {"n", "seg", "design.hex", {}},
        {"", "no_name", "no_name.hex", {"[0009vc] Please note: header name undefined, using no_name.hex"}},
    };
    for (const Case& c : cases) {
        prom(2, 16);
        setArgs(c.options, "0");
        sec().design = c.design;
        promBuild(sec(), lib());
        promWriteHex(drvView());
        EXPECT_EQ(messages(), c.messages) << c.file;
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.file;
        std::filesystem::remove(dir / c.file);
    }
}

// Four words to a line, eight bits each from bit 7 down.
TEST_F(PromMap, Op21PrintsTheWordsFourToALine) {
    prom(8, 8);
    output(0, {{{0, true}}});
    output(7, {{{2, true}}});
    promBuild(sec(), lib());
    FILE* f = std::tmpfile();
    promPrintWords(f);
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += char(ch);
    std::fclose(f);
    EXPECT_EQ(text,
              "0000  00000000  00000001  00000000  00000001  \n"
              "0004  10000000  10000001  10000000  10000001  \n");
}

TEST_F(PromMap, MessagesOfTheMap) {
    struct Case {
        const char* what;
        void (*run)(PromMap&);
        std::vector<std::string> messages;
        std::vector<uint16_t> words;  // empty: not looked at
    } cases[] = {
        {"the hex file before the map", [](PromMap& p) { promWriteHex(drvView()); },
         {"[1024vc] program error:  "}, {}},
        // the map of a PROM section, then a section of another arch
        {"the hex file of a later section",
         [](PromMap& p) {
             promBuild(p.sec(), p.lib());
             p.dev().general.arch = 0;
             promWriteHex(drvView());
         },
         {"[1024vc] program error:  "},
         {}},
        {"op 21 before the map", [](PromMap&) { promPrintWords(stdout); }, {"[1023vc] program error:  "}, {}},
        // an address input on column 4 of a 4-bit PROM: the literal is left out
        {"an address bit beyond ipins",
         [](PromMap& p) {
             p.dev().inputs[4].tcol = 4;
             p.output(0, {{{0, true}, {3, true}}});
             promBuild(p.sec(), p.lib());
         },
         {"[1021vc] program error:  a3"},
         {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        // two signals on address bit 0, one true and one complemented: never true
        {"both senses of one bit",
         [](PromMap& p) {
             p.address[3] = p.symbol(testSymbol("b0", "", 1, 0, 1, -1, -1, tfRhsv));
             p.output(0, {{{0, true}, {3, false}}});
             promBuild(p.sec(), p.lib());
         },
         {},
         std::vector<uint16_t>(16, 0)},
        {"an owner without cells",
         [](PromMap& p) {
             const int y = p.output(0, {{{0, true}}});
             p.sec().frameOf(y)->term(0).set(TermVector::var, unsigned(p.address[1]), true);
             promBuild(p.sec(), p.lib());
         },
         {"[1022vc] program error:  a1"},
         {}},
    };
    for (const Case& c : cases) {
        prom(2, 16);
        c.run(*this);
        EXPECT_EQ(messages(), c.messages) << c.what;
        if (!c.words.empty()) {
            EXPECT_EQ(std::vector<uint16_t>(promWords().begin(), promWords().end()), c.words) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "design.hex")) << c.what;
    }
}

}  // namespace
