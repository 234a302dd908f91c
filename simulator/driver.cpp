// The simulator: reads the compiled design and the simulation input <base>.si
// and simulates every test vector as its line is read. Both builds, kesta
// and the virtual-device build pirla, are this one code; the entry that was
// called sets which one runs.
#include "driver.h"

#include "absfile.h"
#include "control.h"
#include "engine.h"
#include "errors.h"
#include "files.h"
#include "jedvectors.h"
#include "lexer.h"
#include "lists.h"
#include "lookups.h"
#include "messages.h"
#include "model.h"
#include "order.h"
#include "output.h"
#include "parse.h"
#include "pass.h"
#include "paths.h"
#include "runfiles.h"
#include "signals.h"
#include "solist.h"
#include "source.h"
#include "statements.h"
#include "strstore.h"
#include "tokens.h"

namespace {

constexpr int codeOutOfMemory = smMemory;
constexpr int codeTooManyErrors = smTooManyErrors;

struct DriverState {
    uint16_t options = 0;
    std::string source, dir, base;
};
DriverState drv;

// Not part of the reset: each entry sets it before the frame runs.
bool virtualBuild = false;

// The fatal path: the line being read is listed with its messages first.
void endLine() {
    if (prsRunning()) lstEndOfLine();
}

// The fatal path, after every stream is closed.
void cleanup() {
    absClose();
    jedAbandon();
}

int option(char letter, const char*) {
    switch (letter) {
    case 'j': drv.options |= optJedec; break;
    case 'l':
    case 'w': drv.options |= optListing; break;
    case 'n': drv.options |= optSourceNames; break;
    case 'v':
        drv.options |= optVerbose;
        wpSetMode(1);
        break;
    default: break;
    }
    return 0;
}

const char* arg(int slot) {
    const char* s = passArg(slot);
    return s ? s : "";
}

int enter(bool isVirtual, HWND listWnd, HWND statusWnd, int argc, char** argv) {
    simSelectBuild(isVirtual);
    // Message 34 exists in the virtual build only.
    thePass.messageCount = isVirtual ? saMessageCount : saMessageCount - 1;
    thePass.argsTitle = isVirtual ? "PIRLA" : "KESTA";
    // An interrupt removes the outputs being written and the temporaries.
    runGuardSignals();
    const int result = passEntry(listWnd, statusWnd, argc, argv, true, fileCloseAll);
    runReleaseSignals();
    // Nothing of a call serves the next one: its memory goes back now.
    passReset();
    return result;
}

}  // namespace

PassInfo thePass = {PassKind::Sim, "sa", saMessages, saMessageCount - 1, codeOutOfMemory, codeTooManyErrors,
                    "KESTA", cleanup, endLine, nullptr};

uint16_t simOptions() { return drv.options; }
bool simOption(SimOption o) { return (drv.options & o) != 0; }
void simClearOption(SimOption o) { drv.options = static_cast<uint16_t>(drv.options & ~o); }
bool simVirtual() { return virtualBuild; }
void simSelectBuild(bool isVirtual) { virtualBuild = isVirtual; }

int passOptions(const char* letters) {
    passScanOptions(letters, option);
    return 0;
}

void simSplitSource(const char* sourcePath) {
    drv.source = sourcePath ? sourcePath : "";
    pathSplit(drv.source, &drv.dir, &drv.base, nullptr);
}

// The base is split off once: naming it again would cut it at a ':' or a
// leading '.' that belong to the name (cnt:v2.pld).
std::string simFileName(const char* ext) { return drv.dir + drv.base + ext; }

std::string simCompiledName(const char* ext) { return pathMakeName(pathDirPart(drv.source), drv.source, ext); }

std::string simCompiledName(const std::string& name, const char* ext) {
    return pathMakeName(pathDirPart(drv.source), name, ext);
}
const std::string& simDirectory() { return drv.dir; }
const std::string& simBaseName() { return drv.base; }

void passReset() {
    drv = DriverState{};
    wpClearLine();
    errSetSimQueueForm();
    errQueueClear();
    srcReset();
    lexReset();
    prsReset();
    lstListsReset();
    stmtReset();
    ctlReset();
    lstListingsReset();
    absReset();
    ordReset();
    jedReset();
    runReset();
    engReset();
    engSignalsReset();
    archReset();
    mdlReset();
    // Last: every module above has let go of its nodes and texts.
    tokReset();
    strReset();
}

void simRun() {
    errQueueClear();  // the caret line blank
    engLoadModel();
    absBuildFields();
    engInitModel();
    if (simOption(optJedec)) jedPrepare(engDevice(), absDesignName());
    simParse();
    if (simOption(optJedec)) jedFinish();
}

int passMain(int argc, char** argv) {
    (void)argc;
    passCopyArgs(argv);
    passOptions(passArg(argOptions));
    simSplitSource(arg(argSourcePath));
    if (simOption(optListing)) lstOpenListing();
    simRun();
    if (errCount() != 0) errFatal(-1, nullptr);
    if (simOption(optListing)) lstCloseListings();
    return 0;
}

extern "C" __attribute__((visibility("default"))) int KestaProc(HWND listWnd, HWND statusWnd, int argc,
                                                                 char** argv) {
    return enter(false, listWnd, statusWnd, argc, argv);
}

extern "C" __attribute__((visibility("default"))) int PirlaProc(HWND listWnd, HWND statusWnd, int argc,
                                                                 char** argv) {
    return enter(true, listWnd, statusWnd, argc, argv);
}
