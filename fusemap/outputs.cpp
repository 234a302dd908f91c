// The output hooks of the section driver. The writers of the fuse map, the
// programming files, the netlists, the documentation and the absolute file
// take their places here.
#include "outputs.h"

#include "berkeleypla.h"
#include "errors.h"
#include "fusemap.h"
#include "jedec.h"
#include "messages.h"

namespace {
struct OutputState {
    std::string absName;
};
OutputState out;

// A programming output this pass cannot write yet: error 25, no file.
void notSupported(const SectionContext& sec) { errReport(vcmsg::notSupported, sec.part.c_str()); }
}  // namespace

void outReset() {
    out = OutputState{};
    plaReset();
}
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
void outBerkeleyPla(SectionContext& sec, LibraryContext& lib) { plaWriteBerkeley(sec, lib); }
void outFitterPla(SectionContext&, LibraryContext&, int) {}
void outPdif(SectionContext&, LibraryContext&) {}
void outPromWordMap(SectionContext& sec, LibraryContext&) { notSupported(sec); }
void outPof(SectionContext& sec, LibraryContext&) { notSupported(sec); }
void outJedec(SectionContext& sec, LibraryContext& lib) { jedWriteSection(sec, lib); }
void outHex(SectionContext& sec, LibraryContext&) { notSupported(sec); }
void outAbsSection(SectionContext&, LibraryContext&, bool) {}
void outHl(SectionContext&, LibraryContext&) {}
void outFusePlot(SectionContext&, LibraryContext&) {}
