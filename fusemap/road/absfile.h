// The absolute file <dir><base>.abs that the simulator loads: per section
// the header and its texts, the symbol entries as this pass bound them, the
// programmed term frames merged per OR-term chain (one frame per symbol on
// arch 9), the FIELD and GROUP frames, and a marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "section.h"
#include "view.h"

void absReset();
// Opens the file at the first section ("wb"); fatal 1 with the name.
void absCreate(const WriterView& view);
// The section's records: header, texts, entries, term frames, FIELD and
// GROUP frames. The driver builds the fuse map first (nothing on arch 8
// and 9 or with slot 8 "1": the bodies as read), so that the bodies carry
// the polarities programmed into it; the header carries the map's identity
// (its fuse count, JEDEC fuse checksum and CRC-32), or says there is none.
void absWriteSection(const WriterView& view);
// 0x10 after the last section, 0x20 when another follows.
void absWriteMarker(uint16_t flags);
// Flushes and closes the file; fatal 10 on a write error.
void absClose();
// The file's name once it is set (empty before).
const std::string& absName();

// The entries as the file holds them on arch 9: frames numbered from 1 into
// `lcell` (-1 without a frame), `lin` renumbered, and a plain name without a
// frame takes the number of its register or latch twin (A of A.d). cells
// receives each entry's frame number (0 without one).
void absNumberArch9(std::vector<SymbolEntry>& entries, const std::vector<FrameRecord*>& bound, int fpga,
                    std::vector<uint16_t>& cells);
