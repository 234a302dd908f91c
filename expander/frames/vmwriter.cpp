// Pass B's writer of the term-frame file VM<id>, through the shell's
// term-frame writers.
#include "vmwriter.h"

#include <cstring>

#include "errors.h"
#include "files.h"
#include "reader/messages.h"
#include "pass.h"
#include "paths.h"

namespace {

void check(const ExpandContext& ctx, bool ok) {
    // Every failed write is fatal with the file's name, so no caller goes on after a partial
    // write.
    if (!ok) errFatal(vbCodeDiskWrite, ctx.vmName.c_str());
}

char* jobId() {
    // The empty string is rewritten on each call because callers receive it as a writable char*.
    static char none[1];
    none[0] = '\0';
    return passArg(argJobId) ? passArg(argJobId) : none;
}

// A text field copied up to its terminator; the bytes after it are 0.
template <size_t N>
void copyText(char (&to)[N], const char (&from)[N]) {
    // The field is zeroed, then at most N-1 bytes are copied, so it always ends in a 0 even when
    // the source has no terminator.
    std::memset(to, 0, N);
    std::memcpy(to, from, strnlen(from, N - 1));
}

}  // namespace

void vmOpen(ExpandContext& ctx) {
    ctx.vmName = tmpName("VMXXXXXX", jobId());
    ctx.vmFile = fileOpen(ctx.vmName, "wb");
    if (!ctx.vmFile) errFatal(vbCodeOpen, ctx.vmName.c_str());
}

void vmWriteHeader(ExpandContext& ctx, const LibraryDirEntry& entry) {
    PassFileHeader h;
    h.magic = tfMagic;
    h.version = 0;
    // The count covers the symbol columns and the derived-item columns, stored in 16 bits.
    h.nsym = static_cast<uint16_t>(ctx.frameColumns());
    copyText(h.fmt, ctx.header.fmt);
    copyText(h.design, ctx.header.design);
    std::strncpy(h.part, entry.part.c_str(), sizeof h.part - 1);
    h.libFlags = entry.flags;
    h.libSize = entry.size;
    h.libOffset = entry.offset;
    h.textlen = ctx.header.textlen;
    check(ctx, tfWriteHeader(ctx.vmFile, h, ctx.texts.data()));
}

void vmWriteSymbols(ExpandContext& ctx) {
    check(ctx, tfWriteEntries(ctx.vmFile, std::span<const SymbolEntry>(ctx.symbols.data(), ctx.nsym)));
    check(ctx, tfWriteEntries(ctx.vmFile, std::span<const SymbolEntry>(ctx.items.data(), ctx.itemCount)));
}

void vmWriteFrame(ExpandContext& ctx, const FrameHeader& header, const uint16_t* body) {
    check(ctx, tfWriteFrame(ctx.vmFile, header, body));
}

void vmWriteMarker(uint16_t flags, ExpandContext& ctx) { check(ctx, tfWriteMarker(ctx.vmFile, flags)); }

void vmClose(ExpandContext& ctx) {
    // The pointer is cleared before the close. Flush, error state and close are all checked, and
    // any failure is fatal 23.
    FILE* f = ctx.vmFile;
    ctx.vmFile = nullptr;
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    const bool closed = fileClose(f) == 0;
    if (!ok || !closed) errFatal(vbCodeDiskWrite, ctx.vmName.c_str());
}

