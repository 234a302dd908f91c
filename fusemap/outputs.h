// The outputs of a section that later modules write: each hook is called at
// its place in the section's order and does nothing until its writer exists.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "section.h"

void outReset();
// Creates the text file, writes it through write and closes it. Open
// failure is fatal 1 with the name, a write error fatal 10; a fatal error
// on the way removes the file, so that no cut output is left behind.
void outWriteFile(const std::string& name, const std::function<void(FILE*)>& write);
// Run: before the sections, and after the last one.
void outStartRun();             // forgets the fuse array of an earlier run
void outOpenDoc();              // option x: the .doc file
void outCloseHlStream();        // the fuse-plot/HL stream, flushed first
void outCloseAbs();             // option a or s: flush and close the .abs file
void outCloseDoc();             // the .doc stream when it is still open

// Section steps.
void outOpenAbs(SectionContext& sec, LibraryContext& lib);
void outRouteEp3xx(SectionContext& sec, LibraryContext& lib);
void outDocSymbols(SectionContext& sec, LibraryContext& lib);
void outPalasm(SectionContext& sec, LibraryContext& lib);
void outEdif(SectionContext& sec, LibraryContext& lib);
void outDocStatistics(SectionContext& sec, LibraryContext& lib);
void outBerkeleyPla(SectionContext& sec, LibraryContext& lib);
void outFitterPla(SectionContext& sec, LibraryContext& lib, int fpga);
void outPdif(SectionContext& sec, LibraryContext& lib);
void outPromWordMap(SectionContext& sec, LibraryContext& lib);
void outPof(SectionContext& sec, LibraryContext& lib);
void outJedec(SectionContext& sec, LibraryContext& lib);
void outHex(SectionContext& sec, LibraryContext& lib);
void outAbsSection(SectionContext& sec, LibraryContext& lib, bool lastSection);
void outHl(SectionContext& sec, LibraryContext& lib);
void outFusePlot(SectionContext& sec, LibraryContext& lib);
