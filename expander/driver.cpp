// Pass B: reads the intermediate file VB<id> section by section, maps every
// signal onto the section's device and writes the term frames to VM<id>.
#include "driver.h"

#include <cstdio>
#include <cstring>

#include "mapping/emit.h"
#include "errors.h"
#include "reader/exprpool.h"
#include "reader/exprtree.h"
#include "frames/frames.h"
#include "files.h"
#include "mapping/items.h"
#include "listing.h"
#include "mapping/mapping.h"
#include "mapping/modes.h"
#include "reader/messages.h"
#include "reader/nodecodes.h"
#include "mapping/nodemap.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "expressions/pushdown.h"
#include "expressions/sop.h"
#include "reader/vbreader.h"
#include "frames/vmwriter.h"

namespace {

constexpr int codeVariantName = vbCodeNoDevice;
constexpr size_t deviceNameMax = libPartSize - 1;

// The driver's own state; the section's lives in section.cpp.
struct DriverState {
    FILE* listing = nullptr;
    std::string listingPath;
};
DriverState drv;

const char* arg(int slot) {
    const char* s = passArg(slot);
    return s ? s : "";
}

std::string listingPathOf(const char* source) { return pathMakeName(pathDirPart(source), source, ".lst"); }

// The names of this call's temporary files, from the job id.
void makeNames() {
    char* job = passArg(argJobId);
    if (!job || !*job) return;
    if (secContext().vbName.empty()) secContext().vbName = tmpName("VBXXXXXX", job);
    if (secContext().vmName.empty()) secContext().vmName = tmpName("VMXXXXXX", job);
}

// The fatal path, after the shell closed every stream: neither VB<id> nor a
// partial VM<id> stays.
void cleanup() {
    secContext().vbFile = secContext().vmFile = nullptr;
    drv.listing = nullptr;
    secDevice().lib.stream = nullptr;
    makeNames();
    tmpRemoveInput();
    tmpRemoveOutput();
}

int option(char letter, const char* rest) {
    switch (letter) {
    case 'k':
        if (*rest == 'x') secOptions().xorKeep = true;
        return 1;
    case 'l': secOptions().listing = true; return 0;
    case 'q': secOptions().quickForm = true; return 0;
    case 'v': wpSetMode(1); return 1;
    case 'z': return 1;
    default: return 0;
    }
}

// The device of the section, with the retry on a variant the design needs.
// A variant that names a device this retry loaded already ends it as one
// naming the device loaded: the section keeps that device, without items.
void loadSectionDevice(ExpandContext& ctx) {
    DeviceState& device = secDevice();
    device.name = ctx.header.part;
    std::vector<std::string> tried;
    modeReset();
    for (;;) {
        nmapLoadDevice(ctx, device, device.name);
        tried.push_back(device.name);
        mapFreeMaps();
        mapAllocMaps(ctx, device);
        const VariantRecord* v = nmapBuild(ctx, device);
        if (!v) break;
        bool again = false;
        for (const std::string& t : tried) again = again || t == v->name;
        if (again) break;
        // A longer name is no directory entry; cut, it might name another part.
        if (v->name.size() > deviceNameMax) errFatal(codeVariantName, v->name.c_str());
        modeNoteVariant(device.name, *v);
        device.name = v->name;
    }
    modeReportListing();
}

}  // namespace

PassInfo thePass = {PassKind::B, "vb", vbMessages, vbMessageCount, vbCodeOutOfMemory, 0, "VORNB", cleanup, nullptr,
                    nullptr};

int passOptions(const char* letters) {
    passScanOptions(letters, option, false);  // pass A has named the upper-case letters
    return 0;
}

void passReset() {
    wpClearLine();
    secReset();
    drv.listing = nullptr;
    drv.listingPath.clear();
    mapReset();
    modeReset();
    nmapReset();
    itmReset();
    poolReset();
    exprReset();
    dmReset();
    sopReset();
    frmReset();
}

void lstOpenListing(const char* sourcePath) {
    const std::string path = listingPathOf(sourcePath);
    drv.listingPath = path;
    drv.listing = ::lstOpenListing(path, true);
    if (!drv.listing) {
        secOptions().listing = false;
        errReport(vbCodeOpen, path.c_str());
        return;
    }
    std::fputs("\n", drv.listing);
    if (std::fflush(drv.listing) != 0 || std::ferror(drv.listing)) errFatal(vbCodeDiskWrite, path.c_str());
}

int tmpRemoveInput() {
    ExpandContext& ctx = secContext();
    if (ctx.vbFile) fileClose(ctx.vbFile);
    ctx.vbFile = nullptr;
    if (ctx.vbName.empty()) return -1;
    return std::remove(ctx.vbName.c_str()) == 0 ? 0 : -1;
}

void tmpRemoveOutput() {
    ExpandContext& ctx = secContext();
    if (ctx.vmFile) fileClose(ctx.vmFile);
    ctx.vmFile = nullptr;
    if (!ctx.vmName.empty()) std::remove(ctx.vmName.c_str());
}

int drvEquations(ExpandContext& ctx) {
    exprBeginSection(ctx.symbols.data(), ctx.nsym);
    int r;
    while ((r = vbReadEquation(ctx)) == 2) {
        ctx.root = exprRoot();
        SymbolEntry& t = *ctx.target;
        const int kind = t.type & 0x0F;
        ctx.polarityChoice = 0;
        ctx.minLevel = 0;
        if (kind != 1 && kind != 14) {
            const bool rootIsNot = ctx.root && ctx.root->code == ncNot;
            const int demorgGiven = t.demorg;
            if (mapPolarity(ctx, rootIsNot)) dmFlip(ctx.root);
            mapReportRegister(ctx, rootIsNot, demorgGiven);
            ctx.minLevel = t.flags & tfMinl;
            // Below level 2 pass M leaves the terms as pass B builds them:
            // more than the output's cell takes ends the pass before they
            // multiply on.
            sopSetOutput(&t, ctx.minLevel <= 1 ? sopCellTermLimit(secDevice().dev(), t, secDevice().name, secModeOne()) : 0);
            dmExpand(ctx.root, dmKeepXor(t, secDevice().dev(), secModeOne(), secOptions().xorKeep));
        }
        if (const InputRecord* in = secInput(t.lin); in && (in->itype == 2 || in->itype == 3))
            errReport(vbCodeOutputPin, t.name);
        dmCompact(ctx.root);
        emitFrame(ctx);
        nodeFreeTree(ctx.root);
        if (nodesInUse() != 0) nodePoolRelease();
        ctx.root = nullptr;
    }
    return r;
}

void drvRun() {
    ExpandContext& ctx = secContext();
    LibraryContext& lib = secDevice().lib;
    libClear(lib);
    const char* libPath = arg(argLibPath);
    libCheckOpen(libOpen(libReaderInterface(), libPath, lib), libPath);
    vmOpen(ctx);
    for (;;) {
        vbReadSymbols(ctx);
        vbReadLines(ctx);
        loadSectionDevice(ctx);
        mapCheckSharedControls(ctx);
        mapCheckEnables(ctx);
        vmWriteHeader(ctx, lib.entry);
        mapPolarityPrepass(ctx);
        vmWriteSymbols(ctx);
        ctx.root = nullptr;
        const int more = drvEquations(ctx);
        itmFrames(ctx);
        secSetLine(0);
        mapFreeMaps();
        if (!more) break;
        vmWriteMarker(tfEndOfSection, ctx);
    }
    libClose(lib);
    vmWriteMarker(tfEndOfFile, ctx);
    vmClose(ctx);
    if (ctx.vbFile) fileClose(ctx.vbFile);
    ctx.vbFile = nullptr;
}

int passMain(int argc, char** argv) {
    errProgressStart();
    errSetLine(0);
    passOptions(argc > argOptions && argv ? argv[argOptions] : nullptr);
    passCopyArgs(argv);
    // The file part of the file(line) form is the listing's path, with the
    // listing or without it.
    if (secOptions().quickForm) errSetQForm(true, listingPathOf(arg(argSourcePath)));
    if (secOptions().listing) lstOpenListing(arg(argSourcePath));
    errSetLine(0);
    drvRun();
    if (secOptions().listing && drv.listing) {
        drv.listing = nullptr;
        if (!::lstCloseListing()) errFatal(vbCodeDiskWrite, drv.listingPath.c_str());
        secOptions().listing = false;
    }
    errSetLine(0);
    errProgressEnd();
    if (errCount() != 0) errFatal(-1, nullptr);
    return tmpRemoveInput();
}

extern "C" __attribute__((visibility("default"))) int VornbProc(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    int result = passEntry(listWnd, statusWnd, argc, argv, true, nullptr);
    // Nothing of a call is used by the next one: its memory goes back now.
    passReset();
    return result;
}
