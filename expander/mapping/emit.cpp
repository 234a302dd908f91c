// Builds the term frame of the current target from the section's device
// maps and hands it to the VM writer.
#include "emit.h"

#include "frames/frames.h"
#include "mapping.h"
#include "modes.h"
#include "reader/messages.h"
#include "frames/vmwriter.h"

namespace {

// FrameSection takes plain function pointers: this routes the exclusive-use check to mapExclusive
// on the section's context.
int exclusiveUse(SymbolEntry& target) { return mapExclusive(secContext(), target); }

// Error 14 goes through the mode's report instead of the builder's plain message.
void invalidInput(const SymbolEntry& input) { modeReportSymbol(vbCodeInvalidInput, input, true); }

}  // namespace

void emitFrame(ExpandContext& ctx) {
    FrameSection section;
    section.symbols = ctx.symbols.data();
    section.nsym = ctx.nsym;
    section.itemCount = ctx.itemCount;
    section.device = &secDevice().dev();
    section.mode1 = secModeOne();
    section.noFeedback = mapMaps().noFeedback.words;
    section.sharedCell = mapMaps().sharedCell.words;
    section.exclusive = exclusiveUse;
    section.invalidInput = invalidInput;
    frmSetSection(section);
    frmSetLevel(ctx.minLevel);
    // Type 8 is what itmAdd gives derived items; they take the derived walker, which ignores root.
    const bool item = ctx.target->type == 8;
    TermFrame f = frmBuild(*ctx.target, ctx.column, item ? FrameWalker::derived : FrameWalker::equation, ctx.root,
                           ctx.polarityChoice != 0);
    // Read right after the build, before the next frmBuild resets the count.
    ctx.termCount = frmTermCount();
    vmWriteFrame(ctx, f.header, f.body.data());
}
