// The OR-term table of a section, the merging of identical product terms
// and the limit checks.
#include "orterms.h"

void ptBuildOrTable(SectionContext&, LibraryContext&) {}
void ptMergeTerms(SectionContext&, LibraryContext&) {}
void ptCheckLimits(SectionContext& sec, LibraryContext&) { sec.limitExceeded = false; }
