// Pass C: reads the term frames of VC<id> section by section, binds them to
// the device of each section and writes the outputs the option letters and
// the design's FORMAT letters ask for.
#include "driver.h"

#include <cstring>

#include "errors.h"
#include "files.h"
#include "jedlock.h"
#include "listing.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "road/absfile.h"
#include "road/expanders.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/orterms.h"
#include "road/pinbind.h"
#include "road/vcread.h"
#include "routing/program.h"
#include "routing/prom.h"
#include "routing/routing.h"
#include "routing/v5000.h"
#include "writers/berkeleypla.h"
#include "writers/blif.h"
#include "writers/docfile.h"
#include "writers/edif.h"
#include "writers/fitcmd.h"
#include "writers/fitterpla.h"
#include "writers/fuseplot.h"
#include "writers/oedreader.h"
#include "writers/palasm.h"
#include "writers/pdif.h"
#include "writers/pof.h"
#include "writers/xnf.h"

PassCOptions vcOptions;
SectionContext vcSection;
LibraryContext vcLibrary;

namespace {

constexpr int codeOutOfMemory = 11;

std::time_t systemClock() { return std::time(nullptr); }

struct DriverState {
    std::time_t startTime = 0;
    FILE* listing = nullptr;
    std::string listingName;
};
DriverState drv;
std::time_t (*clockFn)() = systemClock;

char modeOne[] = "1";

const char* arg(int slot) {
    const char* s = passArg(slot);
    return s ? s : "";
}

std::string sourceName(const char* ext) {
    std::string src = arg(argSourcePath);
    return pathMakeName(pathDirPart(src), src, ext);
}

void cleanup() {
    drv.listing = nullptr;  // closed with every other stream
    vcSection.vc = nullptr;
    vcLibrary.stream = nullptr;
    tmpRemoveInput();
    tmpRemoveOutput();
}

int option(char letter, const char* rest) {
    uint16_t& f = vcOptions.flags;
    switch (letter) {
    case 'a':
    case 's': f |= opt::absFile; return 0;
    case 'b': f |= opt::pla; return 0;
    case 'c': f |= opt::palasm; return 0;
    case 'd': f |= opt::dFlag; return 0;
    case 'f': f |= opt::fusePlot; return 0;
    case 'g': f |= opt::security; return 0;
    case 'h': f |= opt::hex; return 0;
    case 'i': f |= opt::hl; return 0;
    case 'j': f |= opt::jedec; return 0;
    case 'k':
        if (*rest == 's') vcOptions.kS = true;
        return 1;
    case 'l': f |= opt::listing; return 0;
    case 'n': f |= opt::names; return 0;
    case 'p': f |= opt::pdif; return 0;
    case 'q':
        vcOptions.quickForm = true;
        f |= opt::listing;
        return 0;
    case 'r': f |= opt::noMerge; return 0;
    case 't': vcOptions.edifOut = true; return 0;
    case 'v': wpSetMode(1); return 0;
    case 'x': f |= opt::doc; return 0;
    case 'z':
        if (*rest == 'q') vcOptions.fitterPlaOut = true;
        if (*rest == 'x') vcOptions.xnfOut = true;
        return 1;
    default: return 0;
    }
}

// The listing <dir><base>.lst, appended to; one newline opens pass C's part.
void openListing() {
    drv.listingName = sourceName(".lst");
    FILE* f = lstOpenListing(drv.listingName, true);
    if (!f) {
        vcOptions.flags &= uint16_t(~opt::listing);
        errFatal(vcmsg::couldNotOpen, drv.listingName.c_str());
    }
    drv.listing = f;
    if (vcOptions.quickForm) errSetQForm(true, drv.listingName);
    std::fputs("\n", f);
    if (std::fflush(f) != 0 || std::ferror(f)) errFatal(vcmsg::diskWrite, drv.listingName.c_str());
}

void closeListing() {
    FILE* f = drv.listing;
    if (!f) return;
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    if (failed) errFatal(vcmsg::diskWrite, drv.listingName.c_str());
    drv.listing = nullptr;
    if (!lstCloseListing()) errFatal(vcmsg::diskWrite, drv.listingName.c_str());
    vcOptions.flags &= uint16_t(~opt::listing);
}

// The listing opened again after closeListing, so that the messages of a
// later failure reach it too; without it they go to the output only.
void reopenListing() {
    FILE* f = lstOpenListing(drv.listingName, true);
    if (!f) return;
    drv.listing = f;
    vcOptions.flags |= opt::listing;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A family with a routing table: its table, entries and lcc package.
void routed(DeviceFamily& fam, RouteTable table, int entries, bool lcc) {
    fam.route = table;
    fam.routeEntries = entries;
    fam.lcc = lcc;
}

void loadDevice(SectionContext& sec, LibraryContext& lib) {
    libSetEntry(lib, sec.libent);
    if (!libReadDevice(lib)) errFatal(vcmsg::badLibrary, lib.entry.part.c_str());
    const int arch = lib.device.general.arch;
    if (arch == 8 || arch == 9) passSetArg(argModeFlag, modeOne);
}

}  // namespace

PassInfo thePass = {PassKind::C, "vc", vcMessages, vcMessageCount, codeOutOfMemory, 0,
                    "VORNC", cleanup, nullptr, nullptr};

WriterView drvView() {
    return WriterView{vcSection, vcLibrary, fuseState(), vcOptions, drv.startTime,
                      arg(argSourcePath), arg(argToolDir), arg(argSerialText)};
}

int passOptions(const char* letters) {
    passScanOptions(letters, option, false);  // pass A has named the upper-case letters
    return 0;
}

void drvFormatLetters(const std::string& fmt) {
    for (char c : fmt) {
        if (c == 'h') vcOptions.flags |= opt::hex;
        if (c == 'i') vcOptions.flags |= opt::hl;
        if (c == 'j') vcOptions.flags |= opt::jedec;
    }
}

DeviceFamily drvFamilies(const std::string& part) {
    DeviceFamily fam;
    if (part == "f7024") {
        fam.f7024 = true;
    } else if (part == "xl78c800") {
        fam.xl78c800 = true;
    } else if (startsWith(part, "ep312")) {
        fam.ep3xx = true;
        routed(fam, RouteTable::ep312, 12, part == "ep312lcc");
    } else if (startsWith(part, "ep324")) {
        fam.ep3xx = true;
        routed(fam, RouteTable::ep324, 24, part == "ep324lcc");
    } else if (part == "ep1800") {
        fam.ep1800 = true;
    } else if (startsWith(part, "max5")) {
        fam.max5 = true;
    } else if (part == "v5000") {
        fam.v5000 = true;
    } else if (part == "v2500b" || part == "v2500blcc") {
        fam.v2500b = true;
        routed(fam, RouteTable::v2500b, 24, part == "v2500blcc");
    } else if (startsWith(part, "p22v10s")) {
        fam.p22v10s = true;
    }
    return fam;
}

int drvCheckDownload(Download kind, const LibraryContext& lib) {
    const int f = lib.device.general.dlfmt;
    switch (kind) {
    case Download::jedec:
        if (f == 1 || f == 4 || f == 5) return 1;
        errWarn(vcmsg::downloadFormat, "jedec");
        return 0;
    case Download::hl:
        if (f == 2 || f == 5) return 1;
        errWarn(vcmsg::downloadFormat, "hl");
        return 0;
    case Download::asciiHex:
        if (f == 3 || f == 4) return 1;
        errWarn(vcmsg::downloadFormat, "ascii-hex");
        return 0;
    case Download::other: break;
    }
    errReport(1012, "");
    return 0;
}

int drvSection() {
    SectionContext& sec = vcSection;
    LibraryContext& lib = vcLibrary;
    const WriterView view = drvView();
    frmReadSection(sec);
    loadDevice(sec, lib);
    frmCheckIndexes(sec, lib.device);
    GeneralRecord& g = lib.device.general;
    if (vcOptions.has(opt::absFile)) absCreate(view);
    sec.isProm = false;
    if (g.arch == 255) {
        sec.isProm = true;
        g.arch = 0;
    }
    sec.limitExceeded = false;
    sec.fuseMapBuilt = false;
    sec.marker = frmBindFrames(sec);

    sec.family = drvFamilies(sec.part);
    rtSelect(sec.family);
    v5kRestore();
    if (sec.family.max5) sec.maxExpanders = 2 * g.nffs;

    pinBuildMap(sec, lib);
    pinMergeDemorg(sec, lib);
    ptBuildOrTable(sec, lib);
    if (sec.family.ep3xx) rtEp3xxSetup(sec, lib);
    if (vcOptions.has(opt::doc)) docWriteSection(view);

    sec.fpga = g.fpga;
    sec.fitter = g.fitter;
    sec.proc = g.proc;

    if (vcOptions.has(opt::palasm)) palWrite(view);
    if (vcOptions.edifOut) edifWrite(view);
    if (vcOptions.xnfOut && !startsWith(sec.part, "ga")) errWarn(vcmsg::downloadFormat, "xnf");

    if (!vcOptions.has(opt::noMerge) && g.arch != 9) ptMergeTerms(sec, lib);
    if (vcOptions.has(opt::doc)) docWriteStatistics(view);

    if (g.arch != 9) {
        if (g.arch != 5) ptCheckLimits(sec, lib);
        drvFormatLetters(sec.fmt);
    }
    const bool jedec = vcOptions.has(opt::jedec);
    if (jedec || vcOptions.xnfOut || vcOptions.fitterPlaOut) fitWriteCommandFile(view);
    if (vcOptions.has(opt::pla) || vcOptions.fitterPlaOut || (sec.fpga >= 2 && jedec)) {
        if (sec.fpga == 0)
            plaWriteBerkeley(view);
        else
            fplaWrite(view, sec.fpga);
    }
    if (vcOptions.has(opt::pdif)) pdifWrite(view);

    // The map is built before each writer of it, once a section (nothing on
    // arch 8 and 9 or with slot 8 "1"); a writer writes nothing without it.
    if (!sec.limitExceeded && g.arch != 8 && g.arch != 9) {
        if (g.arch == 4) promBuild(sec, lib);
        if (jedec && drvCheckDownload(Download::jedec, lib)) {
            fuseBuild(sec, lib);
            if (sec.family.max5)
                pofWrite(view);
            else
                jedWriteSection(view);
        }
        if (vcOptions.has(opt::hex) && drvCheckDownload(Download::asciiHex, lib)) promWriteHex(view);
    }
    if (sec.limitExceeded) return sec.marker;

    if (vcOptions.has(opt::absFile)) {
        fuseBuild(sec, lib);  // the bodies carry the polarities programmed into the map
        absWriteSection(view);
        absWriteMarker(sec.marker < 0 ? tfEndOfFile : tfEndOfSection);
    }
    if (vcOptions.has(opt::hl) && drvCheckDownload(Download::hl, lib)) {
        fuseBuild(sec, lib);
        plotRun(view, ".hl", plotKindHl);
    }
    if (vcOptions.has(opt::fusePlot) && sec.fpga == 0) {
        fuseBuild(sec, lib);
        plotRun(view, ".doc", plotKindPlot);
    }
    return sec.marker;
}

void drvRun() {
    fuseReset();  // no fuse map of an earlier run
    libClear(vcLibrary);
    const char* path = arg(argLibPath);
    libCheckOpen(libOpen(1, path, vcLibrary), path);
    frmOpenInput(vcSection);
    if (vcOptions.has(opt::doc)) docOpen(drvView());
    while (drvSection() >= 0) {
    }
    frmCloseInput(vcSection);
    plotClose();
    libClose(vcLibrary);
    if (vcOptions.has(opt::absFile)) absClose();
}

void tmpRemoveInput() {
    std::string vc = vcSection.vcName.empty() ? frmInputName() : vcSection.vcName;
    if (!vc.empty()) std::remove(vc.c_str());
    lstDropJobCopy();  // the job's listing ends with the last pass
    // The declarations file pass A wrote: named as pass A names it, after the
    // source, so that a '.' in a directory name cannot pick another file.
    if (*arg(argSourcePath)) std::remove(sourceName(".oed").c_str());
}

// Every output of the call, the .abs file among them, was written under a
// temporary name beside its own: the temporaries go and the files of an
// earlier run stay as they were.
void tmpRemoveOutput() { fileDiscardOutputs(); }

// Every output takes its name, or none does (fatal 10 with the name that
// could not be replaced); the JEDEC files take theirs last. They are
// locked from the check that their names hold no other design's file
// (error 26) through the renames, against a compile or a simulation
// writing one of them at the same time.
// The listing was published before: the messages of a failure here are
// added to it.
namespace {
void commitOutputs(bool listing) {
    const JedecLock lock(jedWrittenNames());
    if (!lock.held()) {
        if (listing) reopenListing();
        errFatal(vcmsg::couldNotOpen, lock.failedName().c_str());
    }
    const std::vector<std::string> others = jedWrittenHeldByOthers();
    if (!others.empty()) {
        if (listing) reopenListing();
        for (const std::string& other : others) errReport(vcmsg::otherDesign, other.c_str());
        errFatal(-1, nullptr);
    }
    const std::string failed = fileCommitOutputs(jedWrittenNames());
    if (!failed.empty()) {
        if (listing) reopenListing();
        errFatal(vcmsg::diskWrite, failed.c_str());
    }
}
}  // namespace

std::time_t drvStartTime() { return drv.startTime; }
void drvSetClock(std::time_t (*clock)()) { clockFn = clock ? clock : systemClock; }

void passReset() {
    wpClearLine();
    vcOptions = PassCOptions{};
    vcSection = SectionContext{};
    libClear(vcLibrary);
    drv = DriverState{};
    frmReset();
    absReset();
    jedReset();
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
    xpReset();
    rtReset();
    v5kReset();
}

int passMain(int argc, char** argv) {
    (void)argc;
    passCopyArgs(argv);
    passOptions(passArg(argOptions));
    if (vcOptions.has(opt::listing)) openListing();
    drv.startTime = clockFn();
    // The outputs take their names only when the whole call has succeeded.
    fileStageOutputs();
    // A compile that writes only the listing sweeps its folder too.
    if (vcOptions.has(opt::listing)) fileSweepBeside(drv.listingName);
    drvRun();
    const bool listing = vcOptions.has(opt::listing);
    closeListing();
    if (errCount() != 0) errFatal(-1, nullptr);
    docClose();
    commitOutputs(listing);
    tmpRemoveInput();
    return 0;
}

namespace {
void afterMain() {
    docClose();
    fileCloseAll();
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int VorncProc(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    int result = passEntry(listWnd, statusWnd, argc, argv, true, afterMain);
    // Nothing of a call is held while the library waits for the next one.
    vcSection = SectionContext{};
    libClear(vcLibrary);
    return result;
}
