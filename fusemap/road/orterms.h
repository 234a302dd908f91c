// Product-term allocation: the OR-term table with one chain of frames per
// product-term cell, the merging of identical terms within a chain, and the
// check of the term limits with the two-array split of XOR cells.
#pragma once

#include "section.h"

void ptBuildOrTable(SectionContext& sec, LibraryContext& lib);
void ptMergeTerms(SectionContext& sec, LibraryContext& lib);
// Sets or clears limitExceeded.
void ptCheckLimits(SectionContext& sec, LibraryContext& lib);
// The first non-deleted term with the group-end bit, or the term count.
int ptFirstGroupEnd(const FrameRecord& frame);
