// Pass M called through its entry in a temporary directory that is the
// current one: VM<id> files built from term records, the argument vector,
// and the checks every test of the pass makes on what is left behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "termframe.h"
#include "testfiles.h"
#include "tfsamples.h"
#include "window.h"

namespace passm {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

constexpr const char* vmName = "VM123456";
constexpr const char* vcName = "VC123456";

// A term record of a level over six columns whose `ptmax` is its id, so
// that the tests can follow it; rows as literal lists; one row of kind 2
// at groupEnd when that is not negative.
inline TermFrame record(int level, int id, std::vector<std::vector<TfLit>> rows, int groupEnd = -1) {
    TermFrame fr = tfSampleFrame(6, 2 + id % 4, rows, static_cast<uint16_t>(level));
    fr.header.ptmax = static_cast<uint16_t>(id);
    if (groupEnd >= 0) fr.row(groupEnd)[tfPtbase(6)] = tfRowGroupEnd;
    return fr;
}
inline TermFrame record(int level, int id) { return record(level, id, {{{2, true}, {3, false}}, {{4, true}}}); }

// A section for device part over six columns; fmt[0] is ':' when no output
// asks for minimizing.
inline TfSection section(const std::string& part, std::vector<TermFrame> frames, uint16_t marker = tfEndOfFile,
                         char fmt0 = '.') {
    TfSection s = tfSampleSection(6, std::string("design\0part\0", 12), marker);
    std::snprintf(s.header.part, sizeof s.header.part, "%s", part.c_str());
    s.header.fmt[0] = fmt0;
    s.frames = std::move(frames);
    return s;
}

inline Bytes vmFile(std::vector<TfSection> sections) {
    TfContents c;
    c.sections = std::move(sections);
    return tfSampleFile(c);
}

inline void writeBytes(const fs::path& path, const Bytes& b) { writeFile(path, std::string(b.begin(), b.end())); }
inline Bytes readBytes(const fs::path& path) {
    const std::string s = readFile(path);
    return Bytes(s.begin(), s.end());
}

inline TfContents parse(const Bytes& b) {
    TfContents c;
    std::string error;
    EXPECT_TRUE(tfReadFile(b, &c, &error)) << error;
    return c;
}

// The record ids of each section, in file order.
inline std::vector<std::vector<int>> ids(const TfContents& c) {
    std::vector<std::vector<int>> out;
    for (const TfSection& s : c.sections) {
        out.emplace_back();
        for (const TermFrame& f : s.frames) out.back().push_back(f.header.ptmax);
    }
    return out;
}

// VC against VM: section heads byte for byte (through their text), every
// record in its place, the records of levels 0 and 1 and those without rows
// unchanged; the others keep their header but for the row count.
inline void expectCopied(const Bytes& vm, const Bytes& vc) {
    const TfContents in = parse(vm), out = parse(vc);
    ASSERT_EQ(in.sections.size(), out.sections.size());
    for (size_t s = 0; s < in.sections.size(); ++s) {
        const TfSection &a = in.sections[s], &b = out.sections[s];
        TfContents ha, hb;
        ha.sections.push_back(a);
        hb.sections.push_back(b);
        ha.sections[0].frames.clear();
        hb.sections[0].frames.clear();
        EXPECT_EQ(tfFormatText(ha), tfFormatText(hb)) << "section " << s;
        ASSERT_EQ(a.frames.size(), b.frames.size()) << "section " << s;
        for (size_t k = 0; k < a.frames.size(); ++k) {
            const TermFrame &fa = a.frames[k], &fb = b.frames[k];
            const int level = fa.header.fflags & tfMinMask;
            if (level <= 1 || fa.header.cnt == 0) {
                EXPECT_EQ(fa.body, fb.body) << "section " << s << " record " << k;
                EXPECT_EQ(fa.header.cnt, fb.header.cnt);
            }
            EXPECT_EQ(fa.header.fflags, fb.header.fflags);
            EXPECT_EQ(fa.header.nvar, fb.header.nvar);
            EXPECT_EQ(fa.header.ptmax, fb.header.ptmax);
            EXPECT_EQ(fa.header.xorflag, fb.header.xorflag);
        }
    }
}

// The columns (2 and up) that some row of the record reads.
inline std::vector<unsigned> usedColumns(const TermFrame& f, std::vector<unsigned> cols = {}) {
    const size_t W = tfPtbase(f.header.nvar);
    for (size_t r = 0; r < f.header.cnt; ++r)
        for (unsigned c = 2; c < f.header.nvar; ++c)
            if (tfTestBit(f.row(r) + W, c) && std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
    return cols;
}

// The value of a record for one assignment of cols (bit i of m for cols[i];
// column 0 false, 1 true): the rows of the first group OR-ed, exclusive-or
// those of the second group; deleted rows count nothing. Read from the rows
// here, apart from the minimizer.
inline bool recordValue(const TermFrame& f, const std::vector<unsigned>& cols, uint32_t m) {
    const size_t W = tfPtbase(f.header.nvar);
    bool group[2] = {false, false};
    int g = 0;
    for (size_t r = 0; r < f.header.cnt; ++r) {
        const uint16_t* row = f.row(r);
        if (row[W] == tfRowDeleted) continue;
        bool on = true;
        for (unsigned c = 0; c < f.header.nvar && on; ++c) {
            if (!tfTestBit(row + W, c)) continue;
            bool value = c == tfColTrue;
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i] == c) value = (m >> i) & 1;
            on = value == tfTestBit(row + 2 * W, c);
        }
        group[g] = group[g] || on;
        if (row[W] == tfRowGroupEnd) g = 1;
    }
    return group[0] != group[1];
}

// Both records compute the same function of the columns either reads.
inline bool sameFunction(const TermFrame& a, const TermFrame& b) {
    const std::vector<unsigned> cols = usedColumns(b, usedColumns(a));
    if (cols.size() > 20) {
        ADD_FAILURE() << "too many columns to enumerate: " << cols.size();
        return false;
    }
    for (uint32_t m = 0; m < (1u << cols.size()); ++m)
        if (recordValue(a, cols, m) != recordValue(b, cols, m)) return false;
    return true;
}

// The argument vector of a call: slots 1 to 6 and the null, argc 2 (pass M
// reads the vector to its null whatever the count says).
class Call {
public:
    Call(const std::string& libPath, const std::string& device, const std::string& source, const std::string& options)
        : slots_{"VORNM", "tools/", libPath, "123456", device, source, options} {
        for (auto& s : slots_) argv_.push_back(s.data());
        argv_.push_back(nullptr);
    }
    char** argv() { return argv_.data(); }

private:
    std::vector<std::string> slots_;
    std::vector<char*> argv_;
};

inline std::vector<UINT> notifications(HWND status) {
    std::vector<UINT> out;
    for (const MSG& m : RecordedMessages(status)) out.push_back(m.message);
    return out;
}

}  // namespace passm
