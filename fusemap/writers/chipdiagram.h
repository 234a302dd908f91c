// The chip diagram after the fuse plot: the package drawn as text with the
// signal name at every pin, two-sided for dual-in-line packages and
// four-sided for packages with pins on all four sides.
#pragma once

#include <cstdio>
#include <string>

#include "road/section.h"

// The name shown at pin p: the pin's signal ('!' first when its polarity
// is inverted), else GND, Vcc, Vee or NC from the input table, else "".
std::string chipPinLabel(const SectionContext& sec, const DeviceRecord& device, int pin);
void chipDrawDip(const SectionContext& sec, const LibraryContext& lib, FILE* stream);
// 1 when drawn; 0, with nothing written, for a pin count that is not a
// multiple of 4, above 68, or with an even number of pins per side.
int chipDrawQuad(const SectionContext& sec, const LibraryContext& lib, FILE* stream);
