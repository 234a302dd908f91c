// The output hooks of the section driver. The writers of the fuse map, the
// programming files, the netlists, the documentation and the absolute file
// take their places here.
#include "outputs.h"

#include "absfile.h"
#include "berkeleypla.h"
#include "blif.h"
#include "docfile.h"
#include "edif.h"
#include "errors.h"
#include "files.h"
#include "fitterpla.h"
#include "fusemap.h"
#include "fuseplot.h"
#include "jedec.h"
#include "messages.h"
#include "oedreader.h"
#include "palasm.h"
#include "pass.h"
#include "pdif.h"
#include "pof.h"
#include "prom.h"
#include "routing.h"
#include "xnf.h"


// Clears the per-call state of each writer module listed here, so that a new call starts without
// an earlier call's file names or streams.
void outReset() {
    absReset();
    plaReset();
    blifReset();
    xnfReset();
    fplaReset();
    oedReset();
    docReset();
    plotReset();
    pdifReset();
    edifReset();
    palReset();
    promReset();
}
// The flush and the ferror check come before the close, so a buffered write that fails still
// counts as fatal 10, as does a failing close.
void outWriteFile(const std::string& name, const std::function<void(FILE*)>& write) {
    FILE* f = fileOpen(name, "wt");
    if (!f) errFatal(vcmsg::couldNotOpen, name.c_str());
    try {
        write(f);
        const bool failed = std::fflush(f) != 0 || std::ferror(f);
        if (fileClose(f) != 0 || failed) errFatal(vcmsg::diskWrite, name.c_str());
    } catch (const PassFatal&) {
        if (fileIsOpen(f)) fileClose(f);
        fileRemoveOutput(name);
        throw;
    }
}

// Only the fuse map is forgotten here; a section rebuilds its map through fuseSetUnbuilt.
void outStartRun() { fuseReset(); }
void outOpenDoc() { docOpen(); }
void outCloseHlStream() { plotClose(); }
void outCloseAbs() { absClose(); }
void outCloseDoc() { docClose(); }

void outOpenAbs(SectionContext& sec, LibraryContext&) { absCreate(sec); }
void outRouteEp3xx(SectionContext& sec, LibraryContext& lib) { rtEp3xxSetup(sec, lib); }
void outDocSymbols(SectionContext& sec, LibraryContext& lib) { docWriteSection(sec, lib); }
void outPalasm(SectionContext& sec, LibraryContext& lib) { palWrite(sec, lib); }
void outEdif(SectionContext& sec, LibraryContext& lib) { edifWrite(sec, lib); }
void outDocStatistics(SectionContext& sec, LibraryContext& lib) { docWriteStatistics(sec, lib); }
void outBerkeleyPla(SectionContext& sec, LibraryContext& lib) { plaWriteBerkeley(sec, lib); }
void outFitterPla(SectionContext& sec, LibraryContext& lib, int fpga) { fplaWrite(sec, lib, fpga); }
void outPdif(SectionContext& sec, LibraryContext& lib) { pdifWrite(sec, lib); }
void outPromWordMap(SectionContext& sec, LibraryContext& lib) { promBuild(sec, lib); }
void outPof(SectionContext& sec, LibraryContext& lib) { pofWrite(sec, lib); }
void outJedec(SectionContext& sec, LibraryContext& lib) { jedWriteSection(sec, lib); }
void outHex(SectionContext& sec, LibraryContext& lib) { promWriteHex(sec, lib); }
// The marker follows the section's records: end-of-file (0x10) after the last section,
// end-of-section (0x20) when another follows, which is what drvSection reports back as -1 or 0.
void outAbsSection(SectionContext& sec, LibraryContext& lib, bool lastSection) {
    absWriteSection(sec, lib);
    absWriteMarker(lastSection ? tfEndOfFile : tfEndOfSection);
}
// Both plots go through plotRun and differ only in extension and kind: the HL stream goes to .hl,
// the fuse plot to the .doc file.
void outHl(SectionContext& sec, LibraryContext& lib) { plotRun(lib, sec, ".hl", plotKindHl); }
void outFusePlot(SectionContext& sec, LibraryContext& lib) { plotRun(lib, sec, ".doc", plotKindPlot); }
