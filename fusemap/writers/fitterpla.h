// The fitter PLA file <dir><base>.pla of a section on a device programmed
// through an outside fitter: directive comment lines (title, module,
// device, pins, nodes, groups, the declarations), then the Berkeley PLA
// body with named columns, the phase line and the merged rows.
#pragma once

#include <cstdio>
#include <string>

#include "road/view.h"

void fplaReset();
// Writes the file; with the layout letter 2 of `plafmt` it is copied to
// <dir><base>.tt2 afterwards.
void fplaWrite(const WriterView& view, int fpga);
// The dialect of the directive lines from the `plafmt` letters: A the
// "#AMD" one, G no GROUP lines (without A), J the JEDECFILE line, o
// literals and marks in their own sense.
void fplaSetDialect(const std::string& plafmt);

// An output whose polarity the fitter is told: a pin, or a node of the kinds
// 5, 9 and 10, without an extension or with a register input d, t, l, j, k,
// r or s (lower case). The documentation file asks the same question.
bool docIsPolarityOutput(const SymbolEntry& symbol);

// The `to` text of the first fitter-extension record whose `from` is the
// extension (ignoring case); none: warning 14 and the extension itself.
std::string fplaTranslateExt(const LibraryContext& lib, const std::string& ext);

// Copies a file byte for byte: 0, or -1 no buffer, -2 source not opened,
// -3 destination not opened, -4 a write error on the destination.
int fileCopy(const std::string& from, const std::string& to);

// Text through the output layer whatever its length: in pieces that each
// fit the layer's format buffer, so nothing is cut. A null stream is the
// caller's output.
void fplaPut(FILE* stream, const std::string& text);
void fplaShow(const std::string& text);
std::string fplaFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
