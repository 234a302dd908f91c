// Pass B's reader of VB<id>: every record is read whole and decoded field by
// field; a file that ends inside a record is fatal.
#include "vbreader.h"

#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "exprtree.h"
#include "files.h"
#include "messages.h"
#include "pass.h"
#include "paths.h"

namespace {

constexpr int codeMoreSymbols = 1019;
constexpr int codeNoTarget = 1017;

[[noreturn]] void readError(const ExpandContext& ctx) { errFatal(vbCodeDiskRead, ctx.vbName.c_str()); }

void readExactly(ExpandContext& ctx, FILE* stream, void* buf, size_t n) {
    if (n != 0 && std::fread(buf, 1, n, stream) != n) readError(ctx);
}

char* jobId() {
    static char none[1];
    none[0] = '\0';
    return passArg(argJobId) ? passArg(argJobId) : none;
}

// The token walk of one expression. It reports 1 when the expression is
// complete; until the tree builder takes the tokens, an expression ends at
// its .pend record.
// One token to the tree builder; 1 when the expression is complete. The
// equation's first line record sets the line of the messages.
int feedToken(ExpandContext& ctx, const TokenRecord& tok) {
    if (tok.tok == vbTokVariable) vbSymbolOf(ctx, tok.value);
    if (tok.tok == vbTokLine && exprLineCount() == 0) secSetLine(int32_t(tok.value));
    return exprToken(tok) == 0 ? 1 : 0;
}

}  // namespace

void vbOpen(ExpandContext& ctx) {
    ctx.vbName = tmpName("VBXXXXXX", jobId());
    ctx.vbFile = fileOpen(ctx.vbName, "rb");
    if (!ctx.vbFile) errFatal(vbCodeOpen, ctx.vbName.c_str());
}

bool vbReadHeader(ExpandContext& ctx, FILE* stream) {
    uint8_t raw[vbHeaderSize];
    readExactly(ctx, stream, raw, sizeof raw);
    ctx.header = vbDecodeHeader(std::span<const uint8_t, vbHeaderSize>(raw, vbHeaderSize));
    ctx.texts.clear();
    if (ctx.header.magic != vbMagic) {
        errReport(vbCodeInvalidFile, "intermediate file");
        return false;
    }
    if (ctx.header.textlen != 0) {
        try {
            ctx.texts.assign(ctx.header.textlen, '\0');
        } catch (const std::bad_alloc&) {
            errOutOfMemory("symbol table");
        }
        readExactly(ctx, stream, ctx.texts.data(), ctx.texts.size());
    }
    return true;
}

void vbReadSymbols(ExpandContext& ctx) {
    if (!ctx.vbFile) vbOpen(ctx);
    if (!vbReadHeader(ctx, ctx.vbFile)) errFatal(-1, nullptr);
    const uint16_t announced = ctx.header.nsym;
    ctx.symbols.clear();
    ctx.declLine.clear();
    try {
        ctx.symbols.reserve(announced);
        ctx.declLine.reserve(announced);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("symbol table");
    }
    // The records up to the end record; the header's count bounds them.
    for (;;) {
        if (ctx.symbols.size() >= announced) {
            // Going on would read the equations as symbol records.
            errReport(codeMoreSymbols, nullptr);
            errFatal(-1, nullptr);
        }
        uint8_t raw[vbSymbolSize];
        readExactly(ctx, ctx.vbFile, raw, sizeof raw);
        SymbolRecord r = vbDecodeSymbol(std::span<const uint8_t, vbSymbolSize>(raw, vbSymbolSize));
        if ((r.type & 0x0F) == 4) break;
        SymbolEntry e;
        std::strncpy(e.name, r.name.c_str(), sizeof e.name - 1);
        std::strncpy(e.ext, r.ext.c_str(), sizeof e.ext - 1);
        e.pin = r.pin;
        e.type = r.type;
        e.flags = r.flags;
        e.ord = r.ord;
        e.demorg = r.demorg;
        e.ff = r.ff;
        e.lin = e.lcell = e.lptcell = -1;
        ctx.symbols.push_back(e);
        ctx.declLine.push_back(r.declLine);
    }
    ctx.nsym = static_cast<uint16_t>(ctx.symbols.size());
    ctx.items.clear();
    ctx.itemCount = 0;
}

void vbReadLines(ExpandContext& ctx) {
    ctx.assignLine.clear();
    ctx.readLine.clear();
    if (!ctx.vbFile) return;
    std::fpos_t start;
    if (std::fgetpos(ctx.vbFile, &start) != 0) return;
    try {
        ctx.assignLine.assign(ctx.nsym, 0);
        ctx.readLine.assign(ctx.nsym, 0);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("symbol table");
    }
    // The line record follows the target record of each equation.
    int32_t line = 0;
    int target = -1;
    std::vector<uint32_t> readHere;  // symbols read before the equation's line record
    // The equations stand in VB in the order of their targets' names: the
    // lowest line is the first in the source.
    auto mark = [&](std::vector<int32_t>& lines, uint32_t s) {
        if (s < lines.size() && line > 0 && (lines[s] == 0 || line < lines[s])) lines[s] = line;
    };
    uint8_t raw[vbTokenSize];
    while (std::fread(raw, 1, sizeof raw, ctx.vbFile) == sizeof raw) {
        const TokenRecord tok = vbDecodeToken(std::span<const uint8_t, vbTokenSize>(raw, vbTokenSize));
        if (tok.tok == vbTokXend || tok.tok == vbTokFini) break;
        if (target < 0) {
            if (!(tok.flags & vbFlagOwn)) break;
            target = int(tok.value);
            line = 0;
            readHere.clear();
        } else if (tok.tok == vbTokLine && line == 0) {
            line = int32_t(tok.value);
            mark(ctx.assignLine, uint32_t(target));
            for (uint32_t s : readHere) mark(ctx.readLine, s);
        } else if (tok.tok == vbTokVariable) {
            if (line != 0)
                mark(ctx.readLine, tok.value);
            else
                readHere.push_back(tok.value);
        } else if (tok.tok == vbTokPend) {
            target = -1;
        }
    }
    if (std::fsetpos(ctx.vbFile, &start) != 0) readError(ctx);
}

TokenRecord vbReadToken(ExpandContext& ctx) {
    uint8_t raw[vbTokenSize];
    readExactly(ctx, ctx.vbFile, raw, sizeof raw);
    return vbDecodeToken(std::span<const uint8_t, vbTokenSize>(raw, vbTokenSize));
}

SymbolEntry& vbSymbolOf(ExpandContext& ctx, uint32_t value) {
    if (value >= ctx.nsym) {
        errReport(vbCodeInvalidFile, "intermediate file");
        errFatal(-1, nullptr);
    }
    return ctx.symbols[value];
}

int vbReadEquation(ExpandContext& ctx) {
    TokenRecord tok = vbReadToken(ctx);
    if (tok.tok == vbTokXend) return 1;
    if (tok.tok == vbTokFini) return 0;
    if (!(tok.flags & vbFlagOwn)) {
        errReport(codeNoTarget, nullptr);
        return 0;
    }
    ctx.targetTok = tok.tok;
    ctx.target = &vbSymbolOf(ctx, tok.value);
    ctx.targetOrd = static_cast<int32_t>(tok.value);
    ctx.column = ctx.targetOrd;
    exprStart(ctx.target);
    secSetLine(0);
    for (;;) {
        tok = vbReadToken(ctx);
        if (tok.tok == vbTokXend) return 1;
        if (tok.tok == vbTokFini) return 0;
        if (feedToken(ctx, tok)) return 2;
    }
}
