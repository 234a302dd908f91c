// The simulator: reads the compiled design and the simulation input <base>.si
// and simulates every test vector as its line is read. Both builds, kesta
// and the virtual-device build pirla, are this one code; the entry that was
// called sets which one runs.
#include "driver.h"

#include "errors.h"
#include "files.h"
#include "files/absfile.h"
#include "files/jedvectors.h"
#include "front/callouts.h"
#include "front/control.h"
#include "front/lexer.h"
#include "front/lists.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/parse.h"
#include "front/runfiles.h"
#include "front/source.h"
#include "front/strstore.h"
#include "front/tokens.h"
#include "model/engine.h"
#include "model/lookups.h"
#include "model/model.h"
#include "model/signals.h"
#include "model/solist.h"
#include "model/statements.h"
#include "output.h"
#include "pass.h"
#include "paths.h"

namespace {

constexpr int codeOutOfMemory = smMemory;
constexpr int codeTooManyErrors = smTooManyErrors;

// A fatal message names its input line unless it is about a file that
// could not be opened, read or written.
bool placesFatal(int code) { return code != smOpen && code != smCannotRead && code != smWrite; }

// The fatal path: the line being read is listed with its messages first,
// and the message names on the output the file's line it stands on: the
// line being read, or the line of the vector being simulated.
void endLine() {
    if (!prsRunning()) return;
    const uint32_t line = stmtVectorLine() != 0 ? stmtVectorLine() : srcFileLine(srcTell());
    const std::string file = srcFrame() ? srcFrame()->name : std::string();
    lstEndOfLine();
    lstReportRepeats();
    if (placesFatal(errFatalCode())) errSetFatalPlace(file, static_cast<int>(line));
}

// The fatal path, after every stream is closed.
void cleanup() {
    absClose();
    jedAbandon();
    lstAbandonListings();
}

int option(char letter, const char*) {
    switch (letter) {
    case 'j': simSetOption(optJedec); break;
    case 'l':
    case 'w': simSetOption(optListing); break;
    case 'n': simSetOption(optSourceNames); break;
    case 'v':
        simSetOption(optVerbose);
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

int passOptions(const char* letters) {
    passScanOptions(letters, option);
    return 0;
}

void passReset() {
    simResetRun();
    // The later stages answer what the front end and the file readers ask.
    simSetCallouts({lstEndOfLine, stmtParseReset, stmtBase, absSymbolCount, engDevice, absFindSignal});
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

namespace {

// The JEDEC file that may receive the vectors: the one of the absolute
// file's design, device and fuse map.
JedecExpected expectedJedec() {
    const PassFileHeader& h = absFile().header;
    JedecExpected e;
    e.mapKind = h.mapKind;
    e.part = absDeviceName();
    e.name = absHeaderText(0);
    e.nfuses = h.nfuses;
    e.fuseSum = h.fuseSum;
    e.fuseCrc = h.fuseCrc;
    return e;
}

}  // namespace

void simRun() {
    errQueueClear();  // the caret line blank
    engLoadModel();
    absBuildFields();
    engInitModel();
    if (simOption(optJedec)) {
        jedExpect(expectedJedec());
        jedAssumePins(archAssumedPins());
        jedPrepare(engDevice(), absDesignName());
    }
    simParse();
    // An input that simulated no vector has tested nothing: the run says so,
    // unless EXIT ended it, and the JEDEC file keeps the vectors it holds.
    const bool tested = ordTable.vectors > 0;
    if (!tested && !prsAborting()) errWarn(smMissing, stmtVectorsEntered() ? "a vector in VECTORS" : "VECTORS");
    if (simOption(optJedec)) {
        if (tested)
            jedFinish();
        else
            jedAbandon();
    }
}

void simCommitOutputs() {
    std::vector<FileRename> outputs;
    lstListingRenames(&outputs);
    // The JEDEC file last, under its lock since jedFinish looked at it.
    FileRename jedec;
    const bool replacing = jedReplacement(&jedec);
    if (replacing) outputs.push_back(jedec);
    const std::string failed = fileRenameAll(outputs);
    lstListingsPlaced(failed.empty());
    if (!failed.empty()) {
        jedAbandon();
        errFatal(smWrite, failed.c_str());
    }
    if (replacing) jedReplaced();
}

namespace {

std::string directoryOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The temporaries of runs killed before they could remove them, beside the
// listings and the JEDEC file: the copy of the JEDEC file, the new one and
// the two listings, by the endings the simulator gives them and no other.
void removeStaleTemporaries() {
    const std::vector<std::string> ours = {".im", ".new", ".so", ".wo"};
    const std::string listings = directoryOf(simFileName(".so")), jedec = directoryOf(simCompiledName(".jed"));
    fileRemoveStale(listings, "tmpkest", ours);
    if (jedec != listings) fileRemoveStale(jedec, "tmpkest", ours);
}

}  // namespace

int passMain(int argc, char** argv) {
    (void)argc;
    passCopyArgs(argv);
    passOptions(passArg(argOptions));
    simSplitSource(arg(argSourcePath));
    removeStaleTemporaries();
    if (simOption(optListing)) lstOpenListing();
    simRun();
    lstReportRepeats();
    lstReportFailedVectors();
    // The listings are the run's report, whatever its vectors gave; they and
    // the JEDEC file take their names together or not at all.
    if (simOption(optListing)) lstCloseListings();
    simCommitOutputs();
    if (errCount() != 0) errFatal(-1, nullptr);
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
