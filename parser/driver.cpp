// Pass A: reads the preprocessed source VA<id> with the listing and the
// messages of every line, and hands the design to pass B in VB<id>.
#include "driver.h"

#include <cstdio>
#include <cstring>

#include "errors.h"
#include "files.h"
#include "library.h"
#include "messages.h"
#include "output.h"
#include "output/vbwriter.h"
#include "pass.h"
#include "paths.h"
#include "reader/lexer.h"
#include "reader/listfile.h"
#include "reader/pools.h"
#include "reader/source.h"
#include "reader/symtab.h"
#include "statements/actions.h"
#include "statements/declare.h"
#include "statements/engine.h"
#include "statements/equation.h"
#include "statements/header.h"
#include "statements/signals.h"

namespace {

constexpr int codeOutOfMemory = 15;
constexpr int codeTooManyErrors = 8;
constexpr int codeInvalidMinLevel = 31;
constexpr int codeDiskWrite = 17;

struct DriverState {
    std::string sourceName;  // VA<id>
    std::string outputName;  // VB<id>
    bool parsing = false;
};
DriverState drv;

const char* arg(int slot) {
    const char* s = passArg(slot);
    return s ? s : "";
}

// The job id of slot 3; an absent slot reads as an empty id.
char* jobIdText() {
    static char none[1] = {'\0'};
    none[0] = '\0';
    return passArg(argJobId) ? passArg(argJobId) : none;
}

// The temporary names after the job id; pass A's variant writes '0' into it.
void makeNames() {
    if (!drv.sourceName.empty()) return;
    drv.sourceName = tmpName("VAXXXXXX", jobIdText());
    drv.outputName = tmpName("VBXXXXXX", jobIdText());
}

std::string declarationsName() {
    std::string src = arg(argSourcePath);
    return pathMakeName(pathDirPart(src), src, ".oed");
}

// The fatal path: the line being read is ended first, so the listing shows it.
void endLine() {
    if (!drv.parsing) return;
    // The message that follows is about the line being read, not the next.
    InputFrame* f = srcFrame();
    int line = f ? static_cast<int>(f->line) : 0;
    lstSetQuiet(true);
    srcFinishLine();
    lstSetQuiet(false);
    if (f) errSetLine(line);
}

// The fatal path, after the streams are closed: VA<id> goes; so does any
// VB<id> and declarations file, which would otherwise reach the next passes
// of this or a later job as if they belonged to a good run.
void cleanup() {
    drv.parsing = false;
    if (InputFrame* f = srcFrame()) f->stream = nullptr;  // already closed
    // Names not built yet are built now from the job id; without one they
    // would be the bare templates, which name no file of this job.
    if (*arg(argJobId)) makeNames();
    if (!drv.sourceName.empty()) {
        std::remove(drv.sourceName.c_str());
        std::remove(drv.outputName.c_str());
    }
    if (*arg(argSourcePath)) std::remove(declarationsName().c_str());
}

int option(char letter, const char* rest) {
    switch (letter) {
    case 'k':
        if (*rest == 'b') vaOptions.demorgan = 2;
        if (*rest == 'd') vaOptions.demorgan = 1;
        return 1;
    case 'l':
        vaOptions.listing = true;
        lstCreate();
        return 0;
    case 'm':
        if (*rest >= '0' && *rest <= '4')
            vaOptions.minLevel = *rest - '0';
        else if (*rest)
            errReport(codeInvalidMinLevel, rest);
        return 1;
    case 'o': vaOptions.oneHot = true; return 0;
    case 'q': {
        std::string base;
        pathSplit(arg(argSourcePath), nullptr, &base, nullptr);
        vaOptions.qForm = true;
        vaOptions.qName = base + ".pld";
        errSetQForm(true, vaOptions.qName);
        return 0;
    }
    case 'v': wpSetMode(1); return 0;
    case 'y': vaOptions.yFlag = true; return 0;
    case 'z': return 1;
    default: return 0;
    }
}

}  // namespace

PassInfo thePass = {PassKind::A, "va", vaMessages, vaMessageCount, codeOutOfMemory, codeTooManyErrors,
                    "VORNA", cleanup, endLine, lstCountLine};

int passOptions(const char* letters) {
    // Option v first, wherever it stands: a message of the other letters
    // (a listing that cannot be created) reaches the same place either way.
    passScanOptions(letters, [](char letter, const char*) {
        if (letter == 'v') wpSetMode(1);
        return letter == 'k' || letter == 'm' || letter == 'z' ? 1 : 0;
    }, false);
    passScanOptions(letters, option);
    return 0;
}

const std::string& prsSourceName() { return drv.sourceName; }
const std::string& prsOutputName() { return drv.outputName; }

void prsParseSource(char* jobId) {
    (void)jobId;  // the names are built from the argument table's job id
    makeNames();
    lexResetModes();
    srcOpen(drv.sourceName.c_str(), 40);
    symNewBlock(strIntern("no_name"));
    stmtReset();
    errQueueClear();
    libSetDeviceName();
    drv.parsing = true;
    prsParseTokens();
    // Messages queued after the last line (at the end of the file) are
    // printed as the end of one more, empty, line.
    srcFinishLine();
    drv.parsing = false;
    prsCloseSource();
}

void prsCloseSource() {
    srcCloseStream();
    if (!drv.sourceName.empty()) std::remove(drv.sourceName.c_str());
}

void passReset() {
    wpClearLine();
    vaOptions = PassAOptions{};
    drv = DriverState{};
    lstPagesReset();
    libReset();
    poolReset();
    srcReset();
    lexResetModes();
    symReset();
    prsReset();
    actResetModules();
    vbReset();
}

int passMain(int argc, char** argv) {
    passCopyArgs(argv);
    poolInit();
    passOptions(passArg(argOptions));
    // A declarations file left by an earlier run of this source must not
    // reach pass C: this run writes its own when the source asks for one.
    if (*arg(argSourcePath)) std::remove(declarationsName().c_str());
    prsParseSource(jobIdText());
    if (errCount() == 0) {
        // The last block opened gets its device now; earlier ones got theirs
        // while parsing.
        if (SymbolTable* block = symCurrentBlock()) block->device = libLoadDevice();
        if (errCount() == 0) {
            VbWriteOptions vb;
            vb.defaultMinLevel = vaOptions.minLevel;
            vb.defaultDemorgan = vaOptions.demorgan;
            vb.highestMinLevel = sigHighestMinLevel();
            vbWriteFile(jobIdText(), vb);
        }
    }
    if (errCount() != 0) errFatal(-1, nullptr);
    lstFinish();
    srcCloseStream();
    if (!dclClose()) errFatal(codeDiskWrite, dclOedName().c_str());
    return 0;
}

extern "C" __attribute__((visibility("default"))) int VornaProc(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    int result = passEntry(listWnd, statusWnd, argc, argv, true, nullptr);
    // Nothing of a call is used by the next one: its memory goes back now,
    // so that none is held while the library waits to be called or unloaded.
    poolReset();
    symReset();
    libReset();
    return result;
}
