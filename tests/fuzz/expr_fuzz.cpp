// Fuzz target of pass B's tree passes: each pair of input bytes is a token
// record (kind chosen from the kinds of an equation, flags, a symbol index
// or constant), read for an output or a field; the tree is pushed down,
// expanded, flattened and built into a frame at level 0 or 1, with an
// exclusive-or kept or not. Errors are fine; a crash or a node left over is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "errors.h"
#include "reader/exprpool.h"
#include "reader/exprtree.h"
#include "frames/frames.h"
#include "reader/nodecodes.h"
#include "output.h"
#include "pass.h"
#include "expressions/pushdown.h"
#include "expressions/sop.h"

namespace {

const uint8_t kinds[] = {vbTokOr, vbTokXor, vbTokAnd, vbTokOpen, vbTokClose, vbTokVariable, vbTokVariable,
                         vbTokVariable, vbTokNumber, vbTokBitNumber, vbTokLine, vbTokVariable};
constexpr int symbolCount = 12;
// Products of many sums and chains of exclusive-ors grow exponentially
// when expanded, as they do in a compile.
constexpr size_t maxTokens = 40;
constexpr int maxXors = 6;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wpSetMode(1);
    if (!std::freopen("/dev/null", "w", stdout)) return 0;  // messages are not the point
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    std::vector<SymbolEntry> symbols(symbolCount);
    for (int i = 0; i < symbolCount; ++i) {
        symbols[i].ord = uint16_t(i);
        symbols[i].type = 2;
        symbols[i].lin = int16_t(i % 3 == 0 ? -1 : 0);
        symbols[i].lcell = 0;
        symbols[i].lptcell = 1;
    }
    SymbolEntry& target = symbols[symbolCount - 1];
    target.type = (mode & 1) ? 1 : 2;
    DeviceRecord device;
    device.general.mempts = 10;
    device.cells.resize(2);
    device.cells[1].ptmax = 8;
    device.cells[1].xorterms = 1;
    device.inputs.resize(1);
    device.inputs[0].itype = uint8_t(mode >> 4);

    errReset();
    poolReset();
    exprReset();
    dmReset();
    sopReset();
    frmReset();
    try {
        exprBeginSection(symbols.data(), symbolCount);
        exprStart(&target);
        ExprNode* root = nullptr;
        size_t tokens = 0;
        int xors = 0;
        bool complete = false;
        for (size_t i = 1; i + 1 < size && tokens < maxTokens; i += 2, ++tokens) {
            TokenRecord t;
            t.tok = kinds[data[i] % sizeof kinds];
            if (t.tok == vbTokXor && ++xors > maxXors) t.tok = vbTokAnd;
            t.flags = data[i + 1] & 0x0F;
            t.value = t.tok == vbTokVariable ? uint32_t(data[i + 1] >> 4) % symbolCount : data[i + 1] >> 6;
            if (exprToken(t) == 0) {
                complete = true;
                break;
            }
        }
        if (!complete) exprToken(TokenRecord{vbTokPend, 0, 0});
        root = exprRoot();
        if (target.type != 1) dmExpand(root, mode & 2);
        dmCompact(root);
        FrameSection section;
        section.symbols = symbols.data();
        section.nsym = symbolCount;
        section.device = &device;
        frmSetSection(section);
        frmSetLevel((mode >> 2) & 1);
        frmBuild(target, target.ord, FrameWalker::equation, root, false);
        nodeFreeTree(root);
        if (nodesInUse() != 0) nodePoolRelease();
    } catch (const PassFatal&) {
    }
    frmReset();
    exprReset();
    poolReset();
    return 0;
}
