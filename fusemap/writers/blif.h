// The BLIF file <dir><base>.blf of a section: a comment header, the
// `.module` line, the `.inputs` and `.outputs` lists and one row per live
// product term in the Berkeley PLA row style. No option letter selects it.
#pragma once

#include <cstdio>
#include <vector>

#include "road/view.h"

void blifReset();
// Writes the file (outWriteFile: nothing cut is left behind).
void blifWrite(const WriterView& view);
// The comment lines and the `.module` line with the design name.
void blifHeader(FILE* stream, const WriterView& view);
// The input and output bits of the columns one frame's live rows use.
void blifMarkColumns(const SectionContext& sec, const FrameRecord& frame);
// One line per live row of the frame over the marked columns.
void blifWriteRows(const SectionContext& sec, const FrameRecord& frame, FILE* stream);
