// The fuse-map build called directly on a section set up by hand: symbol
// entries, term frames chained per cell id as the OR-term table holds them,
// and a device of the bundled library or of the test's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "fuse_fixture.h"
#include "routing/program.h"
#include "pass.h"
#include "road/section.h"
#include "vcbuild.h"

class ProgramUnit : public FuseUnit {
public:
    void SetUp() override {
        FuseUnit::SetUp();
        setArgs("", "0");
        restart();
    }
    // A new call's state with an empty section of the two pseudo-symbols.
    void restart() {
        passReset();
        errReset();
        fuseReset();
        sec().entries.resize(2);
        sec().entries[0].type = 6;
        sec().entries[1].type = 7;
        sec().nsym = 2;
        sec().part = "test";
        sec().design = "design";
    }
    void TearDown() override {
        passReset();
        FuseUnit::TearDown();
    }

    static SectionContext& sec() { return vcSection; }
    static LibraryContext& lib() { return vcLibrary; }
    static DeviceRecord& dev() { return vcLibrary.device; }

    void setArgs(const std::string& options, const std::string& modeFlag) {
        slots = {"VORNC", dir.string() + "/", "lib", "123456", "&", (dir / "design.pld").string(), options,
                 "serial", modeFlag};
        argv.clear();
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        passCopyArgs(argv.data());
        vcOptions = PassCOptions{};
        passOptions(passArg(argOptions));
    }

    // A symbol; returns its column.
    int symbol(const SymbolEntry& e) {
        sec().entries.push_back(e);
        sec().nsym = int(sec().entries.size());
        return sec().nsym - 1;
    }
    // A frame of the owner's terms, bound to it and appended to the chain of
    // the owner's product-term cell.
    FrameRecord* frame(int owner, const std::vector<TestTerm>& terms) {
        auto f = std::make_unique<FrameRecord>();
        const unsigned nvar = unsigned(sec().entries.size());
        f->header.nvar = uint16_t(nvar);
        f->header.cnt = uint16_t(terms.size());
        f->ptbase = tfPtbase(nvar);
        f->termWords = 3 * f->ptbase;
        f->terms.assign(terms.size(), FrameTerm{});
        for (size_t t = 0; t < terms.size(); ++t) {
            FrameTerm& term = f->term(t);
            for (int o : terms[t].owners) term.set(TermVector::var, unsigned(o), true);
            for (auto [col, positive] : terms[t].literals) {
                term.set(TermVector::dat, unsigned(col), true);
                if (positive) term.set(TermVector::pol, unsigned(col), true);
            }
            term.kind() = terms[t].control;
        }
        f->owner = owner;
        FrameRecord* raw = f.get();
        sec().frames.push_back(std::move(f));
        sec().bound.resize(sec().entries.size(), nullptr);
        sec().bound[size_t(owner)] = raw;
        const SymbolEntry& s = sec().entries[size_t(owner)];
        const int cid = s.lptcell >= 0 ? dev().cells[size_t(s.lptcell)].cid : 0;
        if (sec().orTable.size() <= size_t(cid)) sec().orTable.resize(size_t(cid) + 1);
        OrTermEntry& e = sec().orTable[size_t(cid)];
        e.count += raw->header.cnt;
        if (!e.first) {
            e.first = raw;
            e.symbol = owner;
        } else {
            FrameRecord* last = e.first;
            while (last->next) last = last->next;
            last->next = raw;
        }
        return raw;
    }
    // A frame of one term per literal list, each with the owner.
    FrameRecord* sum(int owner, const std::vector<std::vector<std::pair<int, bool>>>& terms) {
        std::vector<TestTerm> t;
        for (size_t i = 0; i < terms.size(); ++i)
            t.push_back(TestTerm{{owner}, terms[i], uint16_t(i + 1 < terms.size() ? 1 : 0)});
        return frame(owner, t);
    }

    // Indexes in the device's tables, -1 when there is none.
    static int cell(int pin, int type, int pol = -1) {
        for (size_t i = 1; i < dev().cells.size(); ++i) {
            const CellRecord& c = dev().cells[i];
            if (c.pin == pin && c.type == type && (pol < 0 || c.pol == pol)) return int(i);
        }
        return -1;
    }
    static int ptCell(int cellIndex) { return dev().findCellOfCid(dev().cells[size_t(cellIndex)].cid, 14); }
    static int input(int pin, int selkey = 0) {
        for (size_t i = 1; i < dev().inputs.size(); ++i)
            if (dev().inputs[i].pin == pin && dev().inputs[i].selkey == selkey) return int(i);
        return -1;
    }
    // An output of the bundled device on its cell, reading its pin through
    // the input record given.
    int output(const char* name, const char* ext, int pin, int type, int pol, int lin, uint8_t flags = 0) {
        const int c = cell(pin, type, pol);
        return symbol(testSymbol(name, ext, pin, 0, lin, c, ptCell(c), flags));
    }
    int plainInput(const char* name, int pin) {
        return symbol(testSymbol(name, "", pin, 0, input(pin), -1, -1, tfRhsv));
    }

    static std::string fuses(uint32_t first, uint32_t count) {
        std::string s;
        for (uint32_t n = first; n < first + count; ++n) s += char('0' + fuseGet(n));
        return s;
    }

    std::vector<std::string> slots;
    std::vector<char*> argv;
};
