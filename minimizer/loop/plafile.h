// Berkeley PLA files into and out of the minimizer's core: the reader feeds
// the rows to the same row parser as the term records, the writer prints F.
// Used by the tests and the benchmark; the compile itself never reads one.
#pragma once

#include <string>

#include "cubes/pla.h"

// The header a reader took from the file.
struct PlaFileInfo {
    int inputs = -1;
    int outputs = -1;
    int products = -1;  // .p, -1 when absent
    int type = plaTypeF | plaTypeD;
};

// Reads a PLA text (.i, .o, .p, .type f/fd/fr/fdr, .ilb/.ob read and
// ignored, .e or .end; comments from '#'): sets up the cube structure, parses
// every row and, with finish, derives the cover the type leaves open. Null
// with *error set when the header is malformed or a keyword is not taken;
// a malformed row is an internal error of the row parser (fatal).
Pla* plaReadText(const std::string& text, bool finish, std::string* error, PlaFileInfo* info = nullptr);
Pla* plaReadPath(const std::string& path, bool finish, std::string* error, PlaFileInfo* info = nullptr);
// F as a PLA text: .i, .o, .p, one row per cube, .e.
std::string plaWriteText(const Pla* pla);
