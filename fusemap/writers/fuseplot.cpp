// The format-op interpreter. A program is a list of groups: each opens with
// set-up ops and a loop header, whose body runs while the loop counter is
// not 0; then the group with the next label follows. The interpreter never
// leaves its table and never runs without end: a register above 9, a jump
// or a body outside the table, a field of group size 0, or a program that
// runs past its step budget is internal error 1018 and ends the program.
#include "fuseplot.h"

#include <cstring>
#include <string>

#include "chipdiagram.h"
#include "docfile.h"
#include "errors.h"
#include "files.h"
#include "pass.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/outfile.h"
#include "routing/prom.h"

namespace {

// Far above what the plot or the download of the largest device needs.
constexpr uint64_t stepBudget = uint64_t(1) << 22;

struct PlotState {
    uint32_t r[plotRegisters] = {};
    int counter = 0;     // the loop counter register
    int label = 0;       // the current group label
    uint64_t steps = 0;
    bool stopped = false;
    PlotTarget target;
    FILE* stream = nullptr;  // the HL file while it is open
    std::string name;
};
PlotState plot;

struct Stop {};  // ends the program after error 1018

[[noreturn]] void badOp(int index) {
    errReport(1018, ("format op " + std::to_string(index)).c_str());
    plot.stopped = true;
    throw Stop{};
}

void step(int index, uint64_t cost = 1) {
    plot.steps += cost;
    if (plot.steps > stepBudget) badOp(index);
}

uint32_t& reg(uint32_t r, int index) {
    if (r >= uint32_t(plotRegisters)) badOp(index);
    return plot.r[r];
}

void print(const char* format, const char* text, unsigned long value) {
    std::fprintf(plot.target.stream, format, text, value);
}

void newlines(uint32_t count, int index) {
    step(index, count);
    for (uint32_t i = 0; i < count; ++i) std::fputc('\n', plot.target.stream);
}

int fuseAt(uint64_t n) {
    if (n >= plot.target.nfuses || (n >> 3) >= plot.target.fuses.size()) return 0;
    return (plot.target.fuses[size_t(n >> 3)] >> (n & 7)) & 1;
}

// One group of c fuses from f upward, the first the most significant bit;
// -1 once the value has passed the alphabet.
int64_t groupValue(uint64_t f, uint32_t c, size_t alphabet) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < c; ++i) {
        v = (v << 1) | uint64_t(fuseAt(f + i));
        if (v >= alphabet) v = alphabet;  // stays past the alphabet
    }
    return v >= alphabet ? -1 : int64_t(v);
}

void field(const FormatOp& op, int index, bool backward) {
    const uint32_t c = op.op3, d = op.op4;
    if (c == 0) badOp(index);
    const size_t n = std::strlen(op.name.c_str());
    const uint64_t groups = d / c;
    step(index, groups * c + 1);
    int64_t f = int64_t(reg(op.op1, index)) + op.op2;
    if (backward && groups > 0) f += int64_t(d) - int64_t(c);
    for (uint64_t g = 0; g < groups; ++g) {
        int64_t v = groupValue(uint64_t(f), c, n);
        if (v < 0) {
            errReport(backward ? 1020 : 1019, op.name.c_str());
            v = 0;
        }
        if (n > 0) std::fputc(op.name[size_t(v)], plot.target.stream);
        f += backward ? -int64_t(c) : int64_t(c);
    }
    std::fputc(' ', plot.target.stream);
}

// The set-up ops of a group from op i on: the index of its loop header, or
// -1 when another op comes first.
int setup(int i) {
    const auto ops = plot.target.ops;
    for (; i >= 0 && size_t(i) < ops.size(); ++i) {
        step(i);
        const FormatOp& op = ops[size_t(i)];
        switch (op.type) {
        case 3:
            reg(op.op1, i) = op.op2;
            reg(op.op3, i) = op.op4;
            plot.counter = int(op.op1);
            return i;
        case 4: print("%s ", op.name.c_str(), 0); break;
        case 10: newlines(op.op1, i); break;
        case 14: reg(op.op1, i) = op.op2; break;
        case 19:
            for (uint32_t r = op.op1; r < op.op2; ++r) reg(r, i) = op.op3;
            break;
        case 21: promPrintWords(plot.target.stream); break;
        default: return -1;
        }
    }
    return -1;
}

// One pass of a loop body, from its header to the op of type 8.
void body(int i) {
    const auto ops = plot.target.ops;
    FILE* out = plot.target.stream;
    for (;;) {
        if (i < 0 || size_t(i) >= ops.size()) badOp(i < 0 ? 0 : int(ops.size()) - 1);
        step(i);
        const FormatOp& op = ops[size_t(i)];
        const char* name = op.name.c_str();
        int next = i + 1;
        auto jump = [&](uint32_t d) {
            const int64_t to = int64_t(i) + 1 + int64_t(int32_t(d));
            if (to < 0 || to >= int64_t(ops.size())) badOp(i);
            next = int(to);
        };
        switch (op.type) {
        case 3: break;
        case 4: print("%s ", name, 0); break;
        case 5: field(op, i, false); break;
        case 6: field(op, i, true); break;
        case 7: print("%s%05lu ", name, reg(op.op1, i)); break;
        case 8:
            reg(op.op1, i) -= op.op2;
            reg(op.op3, i) += op.op4;
            std::fflush(out);
            return;
        case 10: newlines(op.op1, i); break;
        case 12:
            reg(op.op1, i) += op.op2;
            reg(op.op3, i) += op.op4;
            break;
        case 13:
            reg(op.op1, i) -= op.op2;
            reg(op.op3, i) -= op.op4;
            break;
        case 14: reg(op.op1, i) = op.op2; break;
        case 15:
        case 16:
        case 17:
        case 22: {
            uint32_t& r = reg(op.op1, i);
            print(op.type == 22 ? "%s%02lu " : "%s%lu ", name, r);
            if (op.type == 16 || op.type == 22) r += op.op2;
            if (op.type == 17) r -= op.op2;
            newlines(op.op3, i);
            break;
        }
        case 18: {
            uint32_t& r = reg(op.op1, i);
            if (r == op.op2) {
                r = op.op3 - 1;
            } else {
                r -= 1;
                jump(op.op4);
            }
            break;
        }
        case 20:
            if (reg(op.op1, i) != op.op2) jump(op.op4);
            break;
        default: errReport(1018, ("format op " + std::to_string(i)).c_str()); break;
        }
        std::fflush(out);
        i = next;
    }
}

void flushOrFail(FILE* f, const std::string& name) {
    if (std::fflush(f) != 0 || std::ferror(f)) errFatal(vcmsg::diskWrite, name.c_str());
}

// <name>.hl as the JEDEC file is named: after the source with option n,
// else after the design name ("no_name" gives warning 9 first).
void plotOpen(const WriterView& v, const char* extension) {
    plot.name = v.downloadName(extension);
    plot.stream = fileOpen(plot.name, "wt");
    if (!plot.stream) errFatal(vcmsg::couldNotOpen, plot.name.c_str());
}

// The .doc stream for the fuse plot: opened with a title and the header
// block when option x has not opened it, else a new page.
FILE* plotDocStream(const WriterView& v) {
    if (!docStream()) {
        docOpen(v);
        FILE* f = docStream();
        docBanner(f, v.sec.design, 79, '*');
        std::fprintf(f, "\n%-16s%s Serial# %s\n", "Vorn(QX)", "4.8a", v.serial.c_str());
        std::fputs(jedHeaderBlock(jedJobOf(v), false).c_str(), f);
    } else {
        std::fputs("\f", docStream());
    }
    FILE* f = docStream();
    docBanner(f, "Fuse Plot", 79, '=');
    std::fputs("\n", f);
    return f;
}

}  // namespace

void plotReset() { plot = PlotState{}; }

uint32_t plotRegister(int r) { return r >= 0 && r < plotRegisters ? plot.r[r] : 0; }

int plotFindType(std::span<const FormatOp> ops, int kind) {
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].type == kind) return int(i);
    return -1;
}

int plotFindId(std::span<const FormatOp> ops, int label) {
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].id == label) return int(i);
    return -1;
}

void plotInterpret(const PlotTarget& target, int first) {
    plot.target = target;
    plot.steps = 0;
    plot.stopped = false;
    try {
        int p = setup(first + 1);
        if (p < 0) return;
        plot.label = target.ops[size_t(p)].id;
        for (;;) {
            while (plot.r[plot.counter] != 0) {
                body(p);
                plot.r[plot.counter] -= 1;
            }
            const int q = plotFindId(target.ops, ++plot.label);
            if (q < 0) return;
            p = setup(q);
            if (p < 0) return;
        }
    } catch (const Stop&) {
    }
}

void plotLegend(FILE* stream, int arch) {
    switch (arch) {
    case 0: case 1: case 2: case 7:
        std::fprintf(stream, "\n\n%s\n", "LEGEND    X : fuse not blown ");
        std::fprintf(stream, "%s\n", "          - : fuse blown ");
        break;
    case 3: case 5: case 6:
        std::fprintf(stream, "\n\n%s\n", "LEGEND    single fuse");
        std::fprintf(stream, "%s\n", "          L : active level low        H : active level high");
        std::fprintf(stream, "%s\n\n", "          A : active fuse not blown   . : active fuse blown");
        for (const char* line : {"          double fuse", "          0 : neither fuse blown      - : both fuses blown",
                                 "          L : first fuse blown        H : second fuse blown",
                                 "          A : generate                . : propagate"})
            std::fprintf(stream, "%s\n", line);
        break;
    default: break;
    }
    std::fflush(stream);
}

void plotRun(const WriterView& v, const char* extension, int kind) {
    if (!v.mapBuilt()) return;
    const SectionContext& sec = v.sec;
    const LibraryContext& lib = v.lib;
    const DeviceRecord& d = lib.device;
    const int h = plotFindType(d.formatOps, kind);
    if (h < 0) {
        errReport(1017, "no data on special format ");
        return;
    }
    FILE* out = nullptr;
    std::string name;
    if (kind == plotKindPlot) {
        out = plotDocStream(v);
        name = docName();
    } else {
        plotOpen(v, extension);
        out = plot.stream;
        name = plot.name;
    }
    try {
        if (kind == plotKindHl) {
            std::fputc(2, out);
            flushOrFail(out, name);
        }
        plotInterpret(PlotTarget{d.formatOps, v.fuseBytes(), v.map.nfuses, out}, h);
        if (kind == plotKindHl) std::fputc(3, out);
        if (kind == plotKindPlot) {
            plotLegend(out, d.general.arch);
            if (d.general.ncpins != 0)
                chipDrawQuad(sec, lib, out);
            else
                chipDrawDip(sec, lib, out);
        }
        flushOrFail(out, name);
        if (kind != plotKindPlot) plotClose();
    } catch (const PassFatal&) {
        // A cut download file must not be left for a programmer to load.
        if (kind != plotKindPlot && plot.stream) {
            if (fileIsOpen(plot.stream)) fileClose(plot.stream);
            plot.stream = nullptr;
            fileRemoveOutput(plot.name);
        }
        throw;
    }
}

void plotClose() { outCloseStream(plot.stream, plot.name); }
