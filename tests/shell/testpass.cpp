// A pass library with an empty main routine, for testing the shared frame.
// Slot 4 picks which pass's message forms it takes (A, B, M, C or S); slot 7
// is a script of ';'-separated commands that exercise the shell:
//   p:TEXT      wpMsgPrintf of TEXT (\n written as "\n")
//   o:TEXT      wpMsgFprintf to standard output
//   e:CODE:TEXT errReport        w:CODE:TEXT errWarn
//   s:CODE:N.E  errReportSymbol  Q:CODE:TEXT errQueue   W:CODE:TEXT errQueueWarning
//   c:COL       errSetColumn     n:LINE      errSetLine  f:CODE  errFatal
//   F           errFlushQueue to the output and the listing, then errQueueClear
//   L:PATH      open the listing  t:NAME  build the temporary name NAME from slot 3
//   T:SECS      set the ticker's clock   S  start the ticker   P  errProgress
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "errors.h"
#include "files.h"
#include "listing.h"
#include "output.h"
#include "pass.h"
#include "paths.h"

namespace {

const char* const messages[] = {
    "program error:  ", "first message ", "second message ", "too many errors", "out of memory:  ",
};

struct TestState {
    bool listing = false;
    bool qForm = false;
    std::string tempName;
};
TestState test;
std::time_t fakeNow = 0;
std::time_t fakeClock() { return fakeNow; }

void removeTemp() {
    if (!test.tempName.empty()) std::remove(test.tempName.c_str());
}

int option(char letter, const char* rest) {
    switch (letter) {
    case 'v': wpSetMode(1); return 0;
    case 'l': test.listing = true; return 0;
    case 'q': test.qForm = true; return 0;
    case 'k': case 'z': return 1;
    default: return 0;
    }
}

std::string unescape(std::string s) {
    for (size_t p; (p = s.find("\\n")) != std::string::npos;) s.replace(p, 2, 1, '\n');
    return s;
}

void run(const std::string& cmd) {
    if (cmd.empty()) return;
    char c = cmd[0];
    std::string arg = cmd.size() > 2 ? cmd.substr(2) : "";
    size_t colon = arg.find(':');
    int code = std::atoi(arg.c_str());
    std::string text = colon == std::string::npos ? "" : unescape(arg.substr(colon + 1));
    switch (c) {
    case 'p': { std::string t = unescape(arg); wpMsgPrintf("%s", t.c_str()); break; }
    case 'o': { std::string t = unescape(arg); wpMsgFprintf(stdout, "%s", t.c_str()); break; }
    case 'e': errReport(code, text.c_str()); break;
    case 'w': errWarn(code, text.c_str()); break;
    case 's': {
        size_t dot = text.find('.');
        errReportSymbol(code, text.substr(0, dot).c_str(), dot == std::string::npos ? "" : text.substr(dot + 1).c_str());
        break;
    }
    case 'Q': errQueue(code, text.c_str()); break;
    case 'W': errQueueWarning(code, text.c_str()); break;
    case 'c': errSetColumn(code); break;
    case 'n': errSetLine(code); break;
    case 'f': errFatal(code, text.empty() ? nullptr : text.c_str());
    case 'F':
        errFlushQueue(stdout);
        errFlushQueue(errListing());
        errQueueClear();
        break;
    case 'L': lstOpenListing(arg, false); break;
    case 'T': fakeNow = code; errSetClock(fakeClock); break;
    case 'S': errProgressStart(); break;
    case 'P': errProgress(); break;
    case 't': {
        test.tempName = tmpName(arg.c_str(), passArg(argJobId));
        FILE* f = fileOpen(test.tempName, "w");
        if (f) std::fputs("temp\n", f);
        break;
    }
    }
}

}  // namespace

PassInfo thePass = {PassKind::A, "vt", messages, 5, 4, 3, "VORNT", removeTemp, nullptr, nullptr};

void passReset() {
    test = TestState{};
    thePass.kind = PassKind::A;
    errSetClock(nullptr);
}

int passMain(int argc, char** argv) {
    passCopyArgs(argv);
    passScanOptions(passArg(argOptions), option);
    const char* kind = passArg(argDeviceName);
    PassKind kinds[] = {PassKind::A, PassKind::B, PassKind::M, PassKind::C, PassKind::Sim};
    const char* names = "ABMCS";
    if (kind && *kind && std::strchr(names, kind[0])) {
        int i = static_cast<int>(std::strchr(names, kind[0]) - names);
        thePass.kind = kinds[i];
        const char* tags[] = {"va", "vb", "vm", "vc", "sa"};
        std::memcpy(thePass.tag, tags[i], 3);
    }
    if (test.qForm) {
        std::string base;
        pathSplit(passArg(argSourcePath) ? passArg(argSourcePath) : "", nullptr, &base, nullptr);
        errSetQForm(true, base + ".pld");
    }
    std::string script = passArg(argSerialText) ? passArg(argSerialText) : "";
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find(';', start);
        if (end == std::string::npos) end = script.size();
        run(script.substr(start, end - start));
        start = end + 1;
    }
    if (errCount() != 0) errFatal(-1, nullptr);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int VorntProc(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    return passEntry(listWnd, statusWnd, argc, argv, true, fileCloseAll);
}
