// The Berkeley PLA file <dir><base>.pla of a section on a device without an
// outside fitter: a comment block with the header texts and the column
// names, then ".i", ".o", ".p", one row per live product term and ".end".
#pragma once

#include "section.h"

void plaReset();
// Writes the file; open failure is fatal 1 with its name, a write error
// fatal 10. A fatal error while the file is open removes it.
void plaWriteBerkeley(SectionContext& sec, LibraryContext& lib);
