// The output hooks of the section driver. The writers of the fuse map, the
// programming files, the netlists, the documentation and the absolute file
// take their places here.
#include "outputs.h"

#include "fusemap.h"
#include "jedec.h"

namespace {
struct OutputState {
    std::string absName;
};
OutputState out;
}  // namespace

void outReset() { out = OutputState{}; }
void outStartRun() { fuseReset(); }
void outOpenDoc() {}
void outCloseHlStream() {}
void outCloseAbs() {}
void outCloseDoc() {}
const std::string& outAbsName() { return out.absName; }

void outOpenAbs(SectionContext&, LibraryContext&) {}
void outRouteEp3xx(SectionContext&, LibraryContext&) {}
void outDocSymbols(SectionContext&, LibraryContext&) {}
void outPalasm(SectionContext&, LibraryContext&) {}
void outEdif(SectionContext&, LibraryContext&) {}
void outDocStatistics(SectionContext&, LibraryContext&) {}
void outBerkeleyPla(SectionContext&, LibraryContext&) {}
void outFitterPla(SectionContext&, LibraryContext&, int) {}
void outPdif(SectionContext&, LibraryContext&) {}
void outPromWordMap(SectionContext&, LibraryContext&) {}
void outPof(SectionContext&, LibraryContext&) {}
void outJedec(SectionContext& sec, LibraryContext& lib) { jedWriteSection(sec, lib); }
void outHex(SectionContext&, LibraryContext&) {}
void outAbsSection(SectionContext&, LibraryContext&, bool) {}
void outHl(SectionContext&, LibraryContext&) {}
void outFusePlot(SectionContext&, LibraryContext&) {}
