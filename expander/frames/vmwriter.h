// Writing VM<id>: the section header with the device loaded, the symbol
// entries and derived items, the frames and the markers. A write error is
// fatal 23 with the file's name.
#pragma once

#include "reader/section.h"

void vmOpen(ExpandContext& ctx);  // fatal 1 when it cannot be created
void vmWriteHeader(ExpandContext& ctx, const LibraryDirEntry& entry);
void vmWriteSymbols(ExpandContext& ctx);
void vmWriteFrame(ExpandContext& ctx, const FrameHeader& header, const uint16_t* body);
void vmWriteMarker(uint16_t flags, ExpandContext& ctx);
// Flushes and closes VM<id>.
void vmClose(ExpandContext& ctx);

