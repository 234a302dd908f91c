// Reading VB<id>: the section header and its texts, the symbol records into
// the section's entries, and the equations token by token.
#pragma once

#include <cstdio>

#include "section.h"
#include "vbrecord.h"

// Builds the name from the template and slot 3 and opens it; fatal 1.
void vbOpen(ExpandContext& ctx);
// The 131-byte header and the header texts. A short read is fatal 26; a
// wrong magic is error 3 and returns false (the caller ends the pass).
bool vbReadHeader(ExpandContext& ctx, FILE* stream);
// Header, texts and symbol records of the next section.
void vbReadSymbols(ExpandContext& ctx);
// The lines of each symbol's first equation and of the first equation that
// reads it (ctx.assignLine, ctx.readLine: the lowest source line of each),
// read from the section's equations ahead of them; the file is then where
// it was. A cut or damaged record ends
// the scan: the equations' own reading reports it.
void vbReadLines(ExpandContext& ctx);
// One token record; a short read is fatal 26.
TokenRecord vbReadToken(ExpandContext& ctx);
// One equation: 0 at the end of the file, 1 at the end of the section,
// 2 when a complete expression was read.
int vbReadEquation(ExpandContext& ctx);
// The entry a target or variable token names; error 3 and the end of the
// pass when the value is no entry of the section.
SymbolEntry& vbSymbolOf(ExpandContext& ctx, uint32_t value);
