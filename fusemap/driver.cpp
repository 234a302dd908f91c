// Pass C: reads the term frames of VC<id> section by section, binds them to
// the device of each section and writes the outputs the option letters and
// the design's FORMAT letters ask for.
#include "driver.h"

#include <cstring>

#include "errors.h"
#include "expanders.h"
#include "files.h"
#include "fitcmd.h"
#include "listing.h"
#include "messages.h"
#include "orterms.h"
#include "outputs.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "pinbind.h"
#include "routing.h"
#include "v5000.h"
#include "vcread.h"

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
    errSetListing(nullptr);
    drv.listing = nullptr;
    if (fileClose(f) != 0) errFatal(vcmsg::diskWrite, drv.listingName.c_str());
    vcOptions.flags &= uint16_t(~opt::listing);
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void loadDevice(SectionContext& sec, LibraryContext& lib) {
    libSetEntry(lib, sec.libent);
    if (!libReadDevice(lib)) errFatal(vcmsg::badLibrary, lib.entry.part.c_str());
    const int arch = lib.device.general.arch;
    if (arch == 8 || arch == 9) passSetArg(argModeFlag, modeOne);
}

}  // namespace

PassInfo thePass = {PassKind::C, "vc", vcMessages, vcMessageCount, codeOutOfMemory, 0,
                    "VORNC", cleanup, nullptr, nullptr};

bool vcModeOne() { return std::strcmp(arg(argModeFlag), "1") == 0; }

int passOptions(const char* letters) {
    passScanOptions(letters, option);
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
        fam.route = RouteTable::ep312;
        fam.routeEntries = 12;
        fam.lcc = part == "ep312lcc";
    } else if (startsWith(part, "ep324")) {
        fam.ep3xx = true;
        fam.route = RouteTable::ep324;
        fam.routeEntries = 24;
        fam.lcc = part == "ep324lcc";
    } else if (part == "ep1800") {
        fam.ep1800 = true;
    } else if (startsWith(part, "max5")) {
        fam.max5 = true;
    } else if (part == "v5000") {
        fam.v5000 = true;
    } else if (part == "v2500b" || part == "v2500blcc") {
        fam.v2500b = true;
        fam.route = RouteTable::v2500b;
        fam.routeEntries = 24;
        fam.lcc = part == "v2500blcc";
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
    frmReadSection(sec);
    loadDevice(sec, lib);
    frmCheckIndexes(sec, lib.device);
    GeneralRecord& g = lib.device.general;
    if (vcOptions.has(opt::absFile)) outOpenAbs(sec, lib);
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
    if (sec.family.ep3xx) outRouteEp3xx(sec, lib);
    if (vcOptions.has(opt::doc)) outDocSymbols(sec, lib);

    sec.fpga = g.fpga;
    sec.fitter = g.fitter;
    sec.proc = g.proc;

    if (vcOptions.has(opt::palasm)) outPalasm(sec, lib);
    if (vcOptions.edifOut) outEdif(sec, lib);
    if (vcOptions.xnfOut && !startsWith(sec.part, "ga")) errWarn(vcmsg::downloadFormat, "xnf");

    if (!vcOptions.has(opt::noMerge) && g.arch != 9) ptMergeTerms(sec, lib);
    if (vcOptions.has(opt::doc)) outDocStatistics(sec, lib);

    if (g.arch != 9) {
        if (g.arch != 5) ptCheckLimits(sec, lib);
        drvFormatLetters(sec.fmt);
    }
    const bool jedec = vcOptions.has(opt::jedec);
    if (jedec || vcOptions.xnfOut || vcOptions.fitterPlaOut) fitWriteCommandFile(sec, lib.device);
    if (vcOptions.has(opt::pla) || vcOptions.fitterPlaOut || (sec.fpga >= 2 && jedec)) {
        if (sec.fpga == 0)
            outBerkeleyPla(sec, lib);
        else
            outFitterPla(sec, lib, sec.fpga);
    }
    if (vcOptions.has(opt::pdif)) outPdif(sec, lib);

    if (!sec.limitExceeded && g.arch != 8 && g.arch != 9) {
        if (g.arch == 4) outPromWordMap(sec, lib);
        if (jedec && drvCheckDownload(Download::jedec, lib)) {
            if (sec.family.max5)
                outPof(sec, lib);
            else
                outJedec(sec, lib);
        }
        if (vcOptions.has(opt::hex) && drvCheckDownload(Download::asciiHex, lib)) outHex(sec, lib);
    }
    if (sec.limitExceeded) return sec.marker;

    if (vcOptions.has(opt::absFile)) outAbsSection(sec, lib, sec.marker < 0);
    if (vcOptions.has(opt::hl) && drvCheckDownload(Download::hl, lib)) outHl(sec, lib);
    if (vcOptions.has(opt::fusePlot) && sec.fpga == 0) outFusePlot(sec, lib);
    return sec.marker;
}

void drvRun() {
    outStartRun();
    libClear(vcLibrary);
    const char* path = arg(argLibPath);
    libCheckOpen(libOpen(1, path, vcLibrary), path);
    frmOpenInput(vcSection);
    if (vcOptions.has(opt::doc)) outOpenDoc();
    while (drvSection() >= 0) {
    }
    frmCloseInput(vcSection);
    outCloseHlStream();
    libClose(vcLibrary);
    if (vcOptions.has(opt::absFile)) outCloseAbs();
}

void tmpRemoveInput() {
    std::string vc = vcSection.vcName.empty() ? frmInputName() : vcSection.vcName;
    if (!vc.empty()) std::remove(vc.c_str());
    // The declarations file pass A wrote: named as pass A names it, after the
    // source, so that a '.' in a directory name cannot pick another file.
    if (*arg(argSourcePath)) std::remove(sourceName(".oed").c_str());
}

// Every output of the call, the .abs file among them, was written under a
// temporary name beside its own: the temporaries go and the files of an
// earlier run stay as they were.
void tmpRemoveOutput() { fileDiscardOutputs(); }

std::time_t drvStartTime() { return drv.startTime; }
void drvSetClock(std::time_t (*clock)()) { clockFn = clock ? clock : systemClock; }

void passReset() {
    wpClearLine();
    vcOptions = PassCOptions{};
    vcSection = SectionContext{};
    libClear(vcLibrary);
    drv = DriverState{};
    frmReset();
    outReset();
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
    drvRun();
    closeListing();
    if (errCount() != 0) errFatal(-1, nullptr);
    outCloseDoc();
    const std::string failed = fileCommitOutputs();
    if (!failed.empty()) errFatal(vcmsg::diskWrite, failed.c_str());
    tmpRemoveInput();
    return 0;
}

namespace {
void afterMain() {
    outCloseDoc();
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
