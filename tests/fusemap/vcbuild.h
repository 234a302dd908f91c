// Hand-built VC files for pass C's tests: sections of symbol entries and
// term frames written with the term-frame writers, the directory entry of
// the section's device taken from the test library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "termframe.h"
#include "testfiles.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One term of a frame: owner columns, literals (column, true?) and the
// control word of its `dat` vector.
struct TestTerm {
    std::vector<int> owners;
    std::vector<std::pair<int, bool>> literals;
    uint16_t control = 0;
};

struct TestFrame {
    uint16_t fflags = 0;
    std::vector<TestTerm> terms;
    uint16_t xorflag = 0, ptmax = 0;
};

// A symbol entry with the usual defaults of an output or input.
inline SymbolEntry testSymbol(const char* name, const char* ext, int pin, int type, int lin, int lcell,
                              int lptcell, uint8_t flags = 0) {
    SymbolEntry e;
    std::strncpy(e.name, name, 32);
    std::strncpy(e.ext, ext, 10);
    e.pin = uint16_t(pin);
    e.type = uint8_t(type);
    e.flags = flags;
    e.lin = int16_t(lin);
    e.lcell = int16_t(lcell);
    e.lptcell = int16_t(lptcell);
    return e;
}

struct TestSection {
    std::string device = "tc16";
    std::string design = "demo";
    std::string fmt = ":";
    std::string texts = std::string("demo\0p1\0r1\0d1\0me\0co\0as\0lo\0", 27);
    std::vector<SymbolEntry> symbols;  // after the two pseudo-symbols
    std::vector<TestFrame> frames;
    uint16_t magic = tfMagic;
};

// The directory entry of a device in a library file: 26 bytes.
inline bool findLibraryEntry(const std::string& libPath, const std::string& device, uint8_t out[26]) {
    std::string lib = readFile(libPath);
    for (size_t off = 199; off + 26 <= lib.size() && off < 199 + 26 * 1000; off += 26) {
        std::string part(lib.data() + off, strnlen(lib.data() + off, 17));
        if (part == device && (lib[off + 17] & 1)) {
            std::memcpy(out, lib.data() + off, 26);
            return true;
        }
    }
    return false;
}

inline std::vector<uint8_t> encodeVc(const std::string& libPath, const std::vector<TestSection>& sections) {
    std::string path = (fs::temp_directory_path() / ("vc-build-" + std::to_string(::getpid()))).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t s = 0; s < sections.size(); ++s) {
        const TestSection& sec = sections[s];
        uint8_t entry[26] = {};
        if (!findLibraryEntry(libPath, sec.device, entry)) {
            std::memset(entry, 0, sizeof entry);
            std::strncpy(reinterpret_cast<char*>(entry), sec.device.c_str(), 16);
            entry[17] = 1;
        }
        std::vector<SymbolEntry> all(2);
        all[0].type = 6;
        all[1].type = 7;
        for (const SymbolEntry& e : sec.symbols) all.push_back(e);
        for (size_t i = 0; i < all.size(); ++i) all[i].ord = uint16_t(i);
        PassFileHeader h;
        h.magic = sec.magic;
        h.nsym = uint16_t(all.size());
        std::strncpy(h.fmt, sec.fmt.c_str(), 15);
        std::strncpy(h.design, sec.design.c_str(), 28);
        std::memcpy(h.part, entry, 17);
        h.libFlags = entry[17];
        h.libSize = uint32_t(entry[18] | entry[19] << 8 | entry[20] << 16 | uint32_t(entry[21]) << 24);
        h.libOffset = uint32_t(entry[22] | entry[23] << 8 | entry[24] << 16 | uint32_t(entry[25]) << 24);
        h.textlen = uint16_t(sec.texts.size());
        tfWriteHeader(f, h, sec.texts.data());
        tfWriteEntries(f, all);
        const unsigned nvar = unsigned(all.size());
        const size_t w = tfPtbase(nvar);
        for (const TestFrame& fr : sec.frames) {
            FrameHeader fh;
            fh.fflags = fr.fflags;
            fh.nvar = uint16_t(nvar);
            fh.cnt = uint16_t(fr.terms.size());
            fh.xorflag = fr.xorflag;
            fh.ptmax = fr.ptmax;
            std::vector<uint16_t> body(fr.terms.size() * 3 * w, 0);
            for (size_t t = 0; t < fr.terms.size(); ++t) {
                uint16_t* var = body.data() + t * 3 * w;
                uint16_t* dat = var + w;
                uint16_t* pol = var + 2 * w;
                for (int o : fr.terms[t].owners) tfSetBit(var, unsigned(o));
                for (auto [col, positive] : fr.terms[t].literals) {
                    tfSetBit(dat, unsigned(col));
                    if (positive) tfSetBit(pol, unsigned(col));
                }
                dat[0] = fr.terms[t].control;
            }
            tfWriteFrame(f, fh, body.data());
        }
        tfWriteMarker(f, s + 1 == sections.size() ? tfEndOfFile : tfEndOfSection);
    }
    std::fclose(f);
    std::string bytes = readFile(path);
    fs::remove(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A frame of one owner whose terms are the given literal lists, control
// words as pass M writes them (1 on every term but the last).
inline TestFrame sumOf(int owner, std::vector<std::vector<std::pair<int, bool>>> terms, uint16_t fflags = 0) {
    TestFrame fr;
    fr.fflags = fflags;
    for (size_t t = 0; t < terms.size(); ++t)
        fr.terms.push_back(TestTerm{{owner}, terms[t], uint16_t(t + 1 < terms.size() ? 1 : 0)});
    return fr;
}

