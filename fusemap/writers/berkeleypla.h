// The Berkeley PLA file <dir><base>.pla of a section on a device without an
// outside fitter: a comment block with the header texts and the column
// names, then ".i", ".o", ".p", one row per live product term and ".end".
#pragma once

#include <string>
#include <vector>

#include "road/view.h"

// The column rules of the Berkeley PLA row style, shared with the BLIF file.
constexpr uint8_t plaUseInput = 1;
constexpr uint8_t plaUseOutput = 2;
// A symbol whose frame is written: its name does not begin with '.' and it
// is no field (type 1), intermediate (3) or function (11).
bool plaTakesPart(const SymbolEntry& e);
bool plaLiveRow(const FrameRecord& f, int row);
// Marks the columns of the frame's live rows in usage (one byte a symbol):
// every pin an input, the other literals of node kinds inputs, the owners
// of pin and node kinds outputs.
void plaMarkColumns(const SectionContext& sec, const FrameRecord& f, std::vector<uint8_t>& usage);
// The column's name followed by a blank: "0 " and "1 " for the constants as
// inputs, "!" before an inverted input or an output on an inverting cell,
// and ".ext" after the name when it has an extension.
std::string plaColumnName(const SectionContext& sec, const DeviceRecord& d, int column, uint8_t bit);
// One row: '1', '0' or '-' for each input column, a blank, then '1' or '~'
// for each output column (no newline).
std::string plaRowText(const SectionContext& sec, const FrameRecord& f, int row, const std::vector<uint8_t>& usage);

void plaReset();
// Writes the file (outWriteFile: nothing cut is left behind).
void plaWriteBerkeley(const WriterView& view);
