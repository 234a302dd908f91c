// Hand-built VC files for the test devices of the families pass C routes
// by name, run through vornc3's entry: a section of inputs and outputs on
// a device's cells, and the fuses read back from the JEDEC file, whose fuse
// checksum is checked.
#pragma once

#include <cstdio>

#include "jedread.h"
#include "libdevice.h"
#include "library.h"
#include "passc_fixture.h"

class RoutedPass : public PassC {
protected:
    void SetUp() override {
        PassC::SetUp();
        libPath = VORN_TEST_LIBRARY_PATH;
    }

    static DeviceRecord device(const char* name) { return libraryDevice(VORN_TEST_LIBRARY_PATH, name); }

    // A section of the device: inputs on the given pins (columns 2 on), then
    // outputs added by output().
    TestSection section(const char* dev, std::vector<int> inputPins, const char* design = "demo") {
        TestSection s;
        s.device = dev;
        s.design = design;
        d = device(dev);
        for (size_t k = 0; k < inputPins.size(); ++k) {
            const std::string name = "i" + std::to_string(inputPins[k]);
            s.symbols.push_back(testSymbol(name.c_str(), "", inputPins[k], 2, inputOf(d, inputPins[k]), -1, -1, tfRhsv));
        }
        return s;
    }
    // An output on the pin's cell of the type, with its terms; returns its column.
    int output(TestSection& s, const char* name, int pin, int type, std::vector<std::vector<std::pair<int, bool>>> terms,
               uint16_t extcode = 0) {
        const int cell = cellOf(d, pin, type);
        EXPECT_GT(cell, 0) << name;
        const int pt = d.findCellOfCid(d.cells[size_t(cell)].cid, 14);
        SymbolEntry e = testSymbol(name, type == 1 ? "d" : "", pin, 2, -1, cell, pt, tfLhsv);
        e.extcode = extcode;
        s.symbols.push_back(e);
        const int column = int(s.symbols.size()) + 1;
        if (!terms.empty()) s.frames.push_back(sumOf(column, terms));
        return column;
    }

    // The fuses of <design>.jed; its fuse checksum must match them.
    std::vector<int> jedFuses(const std::string& design) {
        const JedFuses j = jedReadFuses(readFile(dir / (design + ".jed")));
        EXPECT_FALSE(j.fuses.empty()) << design;
        EXPECT_EQ(j.checksum, j.computed) << design;
        return j.fuses;
    }
    static std::string bits(const std::vector<int>& f, uint32_t first, uint32_t count) {
        return JedFuses{f}.bits(first, count);
    }

    DeviceRecord d;
};
