// Hand-built term-frame files, written through the module's writers: the
// round-trip and dump tests read them, and the reader's fuzz target starts
// from them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "termframe.h"

struct TfSample {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The bytes a writer produces, through a memory stream.
inline std::vector<uint8_t> tfWritten(const std::function<bool(FILE*)>& write) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    const bool ok = f && write(f);
    if (f) std::fclose(f);
    std::vector<uint8_t> bytes(buf, buf + (ok ? size : 0));
    std::free(buf);
    return bytes;
}

inline PassFileHeader tfSampleHeader(uint16_t nsym, const std::string& texts, uint16_t magic = tfMagic) {
    PassFileHeader h;
    h.magic = magic;
    h.version = magic == tfAbsMagic ? tfAbsVersion : 0;
    h.nsym = nsym;
    if (magic == tfMagic) std::strcpy(h.fmt, ".j");
    std::strcpy(h.design, "wide");
    std::strcpy(h.part, "p22v10");
    h.libFlags = 1;
    h.libSize = 70000;
    h.libOffset = 0x01020304;
    h.textlen = static_cast<uint16_t>(texts.size());
    return h;
}

// nsym entries: the two pseudo-symbols, then outputs o2, o3, ...
inline std::vector<SymbolEntry> tfSampleEntries(unsigned nsym) {
    std::vector<SymbolEntry> entries(nsym);
    for (unsigned i = 0; i < nsym; ++i) {
        SymbolEntry& e = entries[i];
        e.ord = static_cast<uint16_t>(i);
        e.type = i < 2 ? static_cast<uint8_t>(6 + i) : 2;
        if (i >= 2) std::snprintf(e.name, sizeof e.name, "o%u", i);
    }
    return entries;
}

// A frame of nvar columns whose row r owns column `owner` and holds the
// literals lits[r] (column, true?), with the row kinds written by pass B.
struct TfLit {
    unsigned col;
    bool positive;
};
inline TermFrame tfSampleFrame(unsigned nvar, unsigned owner, const std::vector<std::vector<TfLit>>& rows,
                               uint16_t fflags = 2) {
    TermFrame fr;
    fr.header.fflags = fflags;
    fr.header.nvar = static_cast<uint16_t>(nvar);
    fr.header.cnt = static_cast<uint16_t>(rows.size());
    fr.header.ptmax = 8;
    fr.body.assign(rows.size() * tfRowWords(nvar), 0);
    const size_t w = tfPtbase(nvar);
    for (size_t r = 0; r < rows.size(); ++r) {
        uint16_t* row = fr.row(r);
        tfSetBit(row, owner);
        row[w] = r + 1 < rows.size() ? tfRowNext : tfRowLast;
        for (const TfLit& l : rows[r]) {
            tfSetBit(row + w, l.col);
            if (l.positive) tfSetBit(row + 2 * w, l.col);
        }
    }
    return fr;
}

inline std::vector<uint8_t> tfSampleFile(const TfContents& c) {
    return tfWritten([&](FILE* f) { return tfWriteContents(f, c); });
}

inline TfSection tfSampleSection(uint16_t nsym, const std::string& texts, uint16_t marker, uint16_t magic = tfMagic) {
    TfSection s;
    s.header = tfSampleHeader(nsym, texts, magic);
    s.texts = texts;
    s.entries = tfSampleEntries(nsym);
    s.marker = marker;
    return s;
}

// 17 columns: three words a vector, column 16 is bit 0 of word 2.
inline TfContents tfSampleWide() {
    TfContents c;
    TfSection s = tfSampleSection(17, std::string("wide\0p1\0\0", 9), tfEndOfFile);
    SymbolEntry& e = s.entries[16];
    std::strcpy(e.ext, "d");
    e.pin = 23;
    e.flags = 0x42;
    e.demorg = 1;
    e.ff = 3;
    e.lin = 5;
    e.lptcell = 7;
    e.extcode = 0xFFFF;
    e.spare = 9;
    s.frames.push_back(tfSampleFrame(17, 16, {{{2, true}, {16, false}}, {{3, false}}, {{15, true}, {16, true}}},
                                     3 | tfPolChoice));
    s.frames.back().header.xorflag = 1;
    s.frames.back().row(1)[tfPtbase(17)] = tfRowGroupEnd;
    s.frames.push_back(tfSampleFrame(17, 15, {{{tfColTrue, true}}}));
    c.sections.push_back(s);
    return c;
}

inline std::vector<TfSample> tfSamples() {
    std::vector<TfSample> out;
    out.push_back({"wide", tfSampleFile(tfSampleWide())});
    {
        TfContents c;  // a frame with no rows: its header alone
        TfSection s = tfSampleSection(3, std::string("x\0", 2), tfEndOfFile);
        s.frames.push_back(tfSampleFrame(3, 2, {}));
        s.frames.push_back(tfSampleFrame(3, 2, {{{0, true}}}, 0));
        c.sections.push_back(s);
        out.push_back({"empty-frame", tfSampleFile(c)});
    }
    {
        TfContents c;  // textlen 0: no text block
        TfSection s = tfSampleSection(4, "", tfEndOfFile);
        s.frames.push_back(tfSampleFrame(4, 3, {{{2, false}}}, 1));
        c.sections.push_back(s);
        out.push_back({"no-texts", tfSampleFile(c)});
    }
    {
        TfContents c;  // a section marker between the sections, the end marker last
        TfSection a = tfSampleSection(3, std::string("a\0", 2), tfEndOfSection);
        a.frames.push_back(tfSampleFrame(3, 2, {{{0, true}}, {{1, true}}}, 4));
        TfSection b = tfSampleSection(5, std::string("b\0", 2), tfEndOfFile);
        b.frames.push_back(tfSampleFrame(5, 4, {{{2, true}, {3, true}}}, 2));
        c.sections = {a, b};
        out.push_back({"two-sections", tfSampleFile(c)});
    }
    {
        TfContents c;  // the absolute file: merged frames with cells, then a FIELD frame
        TfSection s = tfSampleSection(4, std::string("abs\0", 4), tfEndOfFile, tfAbsMagic);
        s.frames.push_back(tfSampleFrame(4, 2, {{{3, true}}, {{3, false}}}, 2));
        s.frames.back().header.cell = 12;
        s.frames.push_back(tfSampleFrame(4, 3, {}, tfFieldFrame));
        c.sections.push_back(s);
        out.push_back({"absolute", tfSampleFile(c)});
    }
    return out;
}
