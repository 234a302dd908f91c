// The macrocell model run alone: a device from a description text or from
// the test library, a symbol table written one symbol a line, the control
// frames of its cells, and the engine's per-signal arrays.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "describe.h"
#include "library.h"
#include "model/evaluate.h"
#include "model/lookups.h"
#include "model/model.h"
#include "model/signals.h"
#include "sim_unit.h"
#include "termframe.h"

class ModelTest : public SimUnit {
protected:
    void TearDown() override {
        clear();
        SimUnit::TearDown();
    }
    // Forgets the design and the model, for the next case of a table.
    void clear() {
        archReset();
        mdlReset();
        engSignalsReset();
        symbols.clear();
        terms.clear();
    }

    // A device from its description.
    void deviceText(const std::string& text) {
        DescLibrary lib;
        std::string error;
        ASSERT_TRUE(descParse(text, "inline", lib, error) && descResolve(lib, error)) << error;
        device = lib.devices.back().record;
        name = lib.devices.back().entry.part;
    }
    // A device of the test library.
    void libraryDevice(const std::string& part) {
        LibraryContext ctx;
        ASSERT_EQ(libOpen(1, VORN_TEST_LIBRARY_FILE, ctx), 0);
        ASSERT_EQ(libFindDevice(part.c_str(), ctx), 1) << part;
        ASSERT_EQ(libReadDevice(ctx), 1);
        libClose(ctx);
        device = ctx.device;
        name = part;
    }

    // Records added to the device after its description.
    void addCell(int cid, int pin, int type, int pol, int prim) {
        CellRecord c;
        c.cid = uint16_t(cid), c.pin = uint16_t(pin), c.type = uint8_t(type), c.pol = uint8_t(pol);
        c.prim = uint8_t(prim);
        device.cells.push_back(c);
    }
    void addInput(int idi, int pin, int itype, int ctype) {
        InputRecord r;
        r.idi = uint16_t(idi), r.pin = uint16_t(pin), r.itype = uint8_t(itype), r.ctype = uint8_t(ctype);
        device.inputs.push_back(r);
    }
    void addConnection(int owner, int pin, int type, int group, int role, int kind) {
        ConnectionRecord r;
        r.owner = uint16_t(owner), r.pin = uint16_t(pin), r.type = uint16_t(type), r.group = uint16_t(group);
        r.role = uint8_t(role), r.kind = uint8_t(kind);
        device.connections.push_back(r);
    }

    static int codeOf(const std::string& t) {
        const int c = descCodeOf(t);
        return c >= 0 ? c : std::stoi(t);
    }

    // One symbol: NAME[.EXT] then words: lhs, rhs, lpol, dpol; pin=N;
    // cell=PIN:TYPE[:POL] (the first cell of that pin, type and pol class);
    // in=PIN[:SELKEY] (the first input record of the pin and key); lin=N and
    // lcell=N as raw indices. Returns the symbol's index.
    int sym(const std::string& line) {
        if (symbols.empty()) symbols.resize(2);   // the pseudo-symbols of columns 0 and 1
        std::istringstream in(line);
        std::string word;
        in >> word;
        SymbolEntry e;
        const size_t dot = word.find('.');
        std::snprintf(e.name, sizeof e.name, "%s", word.substr(0, dot).c_str());
        if (dot != std::string::npos) std::snprintf(e.ext, sizeof e.ext, "%s", word.substr(dot + 1).c_str());
        bool pinGiven = false;
        while (in >> word) {
            const size_t eq = word.find('=');
            const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (key == "lhs") e.flags |= tfLhsv;
            else if (key == "rhs") e.flags |= tfRhsv;
            else if (key == "lpol") e.flags |= tfLpol;
            else if (key == "dpol") e.flags |= tfDpol;
            else if (key == "pin") e.pin = uint16_t(std::stoi(value)), pinGiven = true;
            else if (key == "lin") e.lin = int16_t(std::stoi(value));
            else if (key == "lcell") e.lcell = int16_t(std::stoi(value));
            else if (key == "cell") e.lcell = int16_t(findCell(value));
            else if (key == "in") e.lin = int16_t(findInput(value));
            else ADD_FAILURE() << "unknown key " << key;
        }
        if (!pinGiven) {
            if (e.lcell >= 0 && e.lcell < int(device.cells.size())) e.pin = device.cells[e.lcell].pin;
            else if (e.lin >= 0 && e.lin < int(device.inputs.size())) e.pin = device.inputs[e.lin].pin;
        }
        symbols.push_back(e);
        return int(symbols.size()) - 1;
    }

    int findCell(const std::string& v) {
        std::vector<std::string> p = split(v);
        for (size_t i = 0; i < device.cells.size(); ++i) {
            const CellRecord& c = device.cells[i];
            if (c.pin == std::stoi(p[0]) && c.type == codeOf(p[1]) && (p.size() < 3 || c.pol == std::stoi(p[2])))
                return int(i);
        }
        ADD_FAILURE() << "no cell " << v;
        return -1;
    }
    int findInput(const std::string& v) {
        std::vector<std::string> p = split(v);
        for (size_t i = 0; i < device.inputs.size(); ++i) {
            const InputRecord& r = device.inputs[i];
            if (r.pin == std::stoi(p[0]) && (p.size() < 2 || r.selkey == codeOf(p[1]))) return int(i);
        }
        ADD_FAILURE() << "no input " << v;
        return -1;
    }
    static std::vector<std::string> split(const std::string& v) {
        std::vector<std::string> out;
        std::istringstream in(v);
        for (std::string part; std::getline(in, part, ':');) out.push_back(part);
        return out;
    }

    int words() const { return int(tfPtbase(unsigned(symbols.size()))); }

    // The first term of a cell's frame: literals as signal indices, a
    // negative index -i standing for signal i complemented.
    void controlTerm(int cid, std::vector<int> literals) {
        const int w = words();
        std::vector<uint16_t> t(3 * w, 0);
        for (int l : literals) {
            const unsigned c = unsigned(l < 0 ? -l : l);
            tfSetBit(t.data() + w, c);
            if (l > 0) tfSetBit(t.data() + 2 * w, c);
        }
        terms[cid] = t;
    }

    // Binds the lookups, allocates the arrays and runs the set-up.
    void setUp(bool deviceIndependent = false) {
        if (symbols.empty()) symbols.resize(2);
        ArchDesign d;
        d.symbols = &symbols;
        d.device = &device;
        d.deviceName = name;
        d.deviceIndependent = deviceIndependent;
        d.firstTerm = [this](int cell, int& width) -> const uint16_t* {
            auto it = terms.find(cell);
            if (it == terms.end()) return nullptr;
            width = words();
            return it->second.data();
        };
        archBind(std::move(d));
        engAllocSignals(int(symbols.size()), words());
        mdlSetUp();
    }

    int slot(int s, bool input, int i) const {
        const SignalModel* m = mdlModel(s);
        return m ? mdlSlot(input ? m->inState : m->cellState, i) : -99;
    }

    DeviceRecord device;
    std::string name;
    std::vector<SymbolEntry> symbols;
    std::map<int, std::vector<uint16_t>> terms;
};
