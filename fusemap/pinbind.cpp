// Pin and node binding of a section: polarity variants, the pin map and the
// input check, the merging of signal versions, the ep1800 quadrants.
#include "pinbind.h"

void pinBuildMap(SectionContext&, LibraryContext&) {}
void pinCheckInputs(SectionContext&, LibraryContext&) {}
void pinMergeDemorg(SectionContext&, LibraryContext&) {}
