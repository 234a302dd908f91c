// The Berkeley PLA file <dir><base>.pla of a section on a device without an
// outside fitter: a comment block with the header texts and the column
// names, then ".i", ".o", ".p", one row per live product term and ".end".
#pragma once

#include "section.h"

void plaReset();
// Writes the file (outWriteFile: nothing cut is left behind).
void plaWriteBerkeley(SectionContext& sec, LibraryContext& lib);
