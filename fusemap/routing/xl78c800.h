// The xl78c800's product terms: an output's row connects one column per
// term, the signal's own column for a term of one literal, else the column
// of a buried cell whose row holds the term (one row for identical terms).
#pragma once

#include <cstdint>

#include "library.h"
#include "road/section.h"

// The entry of a buried cell with terms (type 64 or 0, a node above the
// pins, an output cell): its chain is programmed before every other.
bool xlBuriedEntry(const LibraryContext& lib, const SectionContext& sec, const OrTermEntry& entry);
// One non-deleted term of a frame in the chain being programmed, at the
// cursor's current row: the single term of a pol 6 or 7 cell in that row,
// any other term as a column connection of the output's row.
void xlProgramTerm(LibraryContext& lib, SectionContext& sec, FrameRecord& frame, int term, int alternate);

// The column the output's row connects for the term, or -1 (a constant
// term, or no buried row for it: error 6 with the owner).
int xlTermColumn(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner);
// The term written at the current row, after the partner cell's
// configuration when both cells have one.
void xlSingleTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner);
// The first buried row still free, or already holding the image, takes
// it; the column of that buried cell's pin, or -1.
int xlPlaceRow(const uint8_t* image, int width, const LibraryContext& lib, int ownerPin);
// The true column of the first input record on the pin, or -1.
int xlColumnOfPin(const DeviceRecord& device, int pin);
// The first other cell of the same cid, pin and type with a different pol,
// or -1.
int xlPartnerCell(const DeviceRecord& device, int cell);
