// Numbered messages of a pass: the line forms of each pass, the copy to the
// listing, the per-source-line queue, the status-window notifications, the
// progress ticker and the fatal escape.
#include "errors.h"

#include <ctime>
#include <string>

#include "files.h"
#include "listing.h"
#include "output.h"
#include "pass.h"
#include "textformat.h"

namespace {

// kindReport: the simulator's report of a value about a signal (its two
// texts are the value and the signal's name).
enum Kind { kindError = 0, kindWarning = 1, kindSymbol = 2, kindReport = 3 };

struct Queued {
    int kind;
    int code;
    std::string text1, text2;
    bool has1, has2;
};

struct ErrorState {
    HWND status = nullptr;
    int count = 0;
    bool qForm = false;
    std::string qFile;
    int line = 0;
    int pin = -1;
    int column = 0;
    FILE* listing = nullptr;
    FILE* woListing = nullptr;  // the simulator's waveform listing
    Queued queue[errQueueSlots];
    int queued = 0;
    int caretWidth = errCaretWidth;
    const char* caretIndent = "    ";
    bool blankAfterQueue = false;
    char caret[errSimCaretWidth + 1] = {};
    std::time_t lastTick = 0;
    int marks = 0;
    bool inFatal = false;
    std::string fatalPlace;  // "file(line): " before a fatal message on the output
    int fatalCode = 0;       // the code of the fatal message being printed
};
ErrorState err;

std::time_t systemClock() { return std::time(nullptr); }
std::time_t (*clockFn)() = systemClock;

void blankCaret() {
    for (int i = 0; i < err.caretWidth; ++i) err.caret[i] = ' ';
    err.caret[err.caretWidth] = '\0';
}

const char* tableText(int code) {
    if (code >= 1000 || code < 0 || code >= thePass.messageCount) return thePass.messages[0];
    return thePass.messages[code];
}

// The head and the table text of one message line. q: the file(line) form.
std::string head(int kind, int code, bool q) {
    const PassKind pk = thePass.kind;
    const char t0 = thePass.tag[0], t1 = thePass.tag[1];
    const bool warning = kind == kindWarning;
    const char* text = tableText(code);
    const char* file = err.qFile.c_str();
    std::string h;
    if (pk == PassKind::A || pk == PassKind::Sim) {
        if (q && pk == PassKind::A)
            return txtFormat(wpFormatSize, "%s(%d) : %s [%04d%c%c] :", file, err.line, warning ? "Warning" : "Error", code, t0, t1) + text;
        h = txtFormat(wpFormatSize, "[%04d%c%c] ", code, t0, t1);
        if (warning) h += "Please note: ";
        return h + text;
    }
    if (q) {
        if (!warning) {
            h = txtFormat(wpFormatSize, "%s(%d) : Error [%04d%c%c] :", file, err.line, code, t0, t1);
            if (pk == PassKind::B && err.pin >= 0) h += txtFormat(wpFormatSize, "pin/node %d ", err.pin);
            return h + text;
        }
        if (pk == PassKind::B) return txtFormat(wpFormatSize, "%s(%d) : Warning [%04d%c%c] : %s ", file, err.line, code, t0, t1, text);
        if (pk == PassKind::M) return txtFormat(wpFormatSize, "%s(%d) : Warning [%04d%c%c] :%s", file, err.line, code, t0, t1, text);
        return txtFormat(wpFormatSize, "%s(%d) : Warning [%04d%c%c] : %s", file, err.line, code, t0, t1, text);
    }
    h = txtFormat(wpFormatSize, "[%04d%c%c] ", code, t0, t1);
    if (pk == PassKind::B) {
        if (warning) return h + txtFormat(wpFormatSize, "Please note: %s", text);
        if (err.pin >= 0) h += txtFormat(wpFormatSize, "pin/node %d ", err.pin);
        return h + text;
    }
    if (err.line > 0) h += txtFormat(wpFormatSize, "line(%d), ", err.line);
    if (warning) return h + txtFormat(wpFormatSize, "Please note: %s", text);
    return h + text;
}

// The message's own texts after the head; a control byte in them (a path
// or name built from a design's Name) shown as \xNN, never sent raw.
std::string tail(int kind, const char* text1, const char* text2) {
    const PassKind pk = thePass.kind;
    const bool has1 = text1 && *text1, has2 = text2 && *text2;
    std::string t;
    if (pk == PassKind::A) {
        if (has1) t += text1;
        if (has2) t += std::string(".") + text2;
    } else if (pk == PassKind::Sim) {
        if (has1) t += text1;
        if (has2) t += text2;
    } else {
        if (text1) t += text1;
        if (kind == kindSymbol && has2 && text2[0] != ' ') t += std::string(".") + text2;
    }
    return txtListed(t) + "\n";
}

bool flushesAfterMessage() {
    return thePass.kind == PassKind::A || thePass.kind == PassKind::B || thePass.kind == PassKind::Sim;
}

void endProgressLine() {
    if ((thePass.kind == PassKind::B || thePass.kind == PassKind::M) && err.marks > 0) {
        wpMsgPrintf("\n");
        err.marks = 0;
    }
}

// The simulator's value report after its head.
std::string report(int code, const char* text1, const char* text2) {
    const char* value = text1 ? text1 : "";
    const char* signal = text2 ? text2 : "";
    if (code == 21) return txtFormat(wpFormatSize, "%s%s for %s\n", tableText(code), value, signal);
    return txtFormat(wpFormatSize, "user expected (%s) for %s\n", value, signal);
}

// place: where the message stands in the input, put before it.
void writeLine(FILE* stream, int kind, int code, const char* text1, const char* text2, const std::string& place = {}) {
    const bool toOutput = stream == stdout;
    if (toOutput) endProgressLine();
    std::string line = place;
    line += kind == kindReport ? txtFormat(wpFormatSize, "[%04d%c%c] ", code, thePass.tag[0], thePass.tag[1]) +
                                                report(code, text1, text2)
                                          : head(kind, code, toOutput && err.qForm) + tail(kind, text1, text2);
    wpPutText(stream, line.c_str());
    if (!toOutput && thePass.listingLine) thePass.listingLine();
    if (flushesAfterMessage()) std::fflush(stream);
}

// Every message goes to the output and, with the listing on, to the listing;
// place (the output only) names where it stands in the input.
void emit(int kind, int code, const char* text1, const char* text2, const std::string& place = {}) {
    writeLine(stdout, kind, code, text1, text2, place);
    if (err.listing) writeLine(err.listing, kind, code, text1, text2);
}

// The waveform listing's form: the code and the message's own texts.
void writeWoLine(FILE* stream, const Queued& q) {
    const std::string texts = q.kind == kindReport ? q.text1 + " " + q.text2 : q.text1 + q.text2;
    wpPutText(stream, (txtFormat(wpFormatSize, "#E %04d ", q.code) + texts + "\n").c_str());
    std::fflush(stream);
}

// A message printed at once, in the waveform listing's form.
void writeWoMessage(FILE* stream, int kind, int code, const char* text) {
    writeWoLine(stream, Queued{kind, code, text ? text : "", "", text && *text, false});
}

void enqueueAt(int col, int kind, int code, const char* text1, const char* text2) {
    if (col < 0) col = 0;
    if (col < err.caretWidth) err.caret[col] = '^';
    Queued& q = err.queue[err.queued++];
    q = Queued{kind, code, text1 ? text1 : "", text2 ? text2 : "", text1 && *text1, text2 && *text2};
    if (err.queued == errQueueSlots) errFatal(thePass.tooManyCode, nullptr);
}

void enqueue(int kind, int code, const char* text1, const char* text2) {
    enqueueAt(err.column - 1, kind, code, text1, text2);
}

}  // namespace

void errReset() {
    HWND status = err.status;
    for (auto& q : err.queue) q = Queued{};
    err.count = 0;
    err.qForm = false;
    err.qFile.clear();
    err.line = 0;
    err.pin = -1;
    err.column = 0;
    err.listing = nullptr;
    err.woListing = nullptr;
    err.queued = 0;
    err.caretWidth = errCaretWidth;
    err.caretIndent = "    ";
    err.blankAfterQueue = false;
    blankCaret();
    err.lastTick = 0;
    err.marks = 0;
    errTicksToSkip = 0;
    err.inFatal = false;
    err.fatalPlace.clear();
    err.fatalCode = 0;
    err.status = status;
}

void errSetStatusWindow(HWND statusWnd) { err.status = statusWnd; }
LRESULT errNotify(UINT message) { return SendMessage(err.status, message, 1, 0); }
void errSetQForm(bool on, const std::string& file) {
    err.qForm = on;
    err.qFile = file;
}
void errSetQFile(const std::string& file) { err.qFile = file; }
void errSetLine(int line) { err.line = line; }
int errLine() { return err.line; }
void errSetPin(int pin) { err.pin = pin; }
void errSetListing(FILE* listing) { err.listing = listing; }
void errSetWoListing(FILE* listing) { err.woListing = listing; }
FILE* errListing() { return err.listing; }
int errCount() { return err.count; }
void errSetClock(std::time_t (*clock)()) {
    clockFn = clock ? clock : systemClock;
    errTicksToSkip = 0;
}

void errReport(int code, const char* text) {
    errNotify(msgError);
    ++err.count;
    emit(kindError, code, text, nullptr);
    if (err.woListing) writeWoMessage(err.woListing, kindError, code, text);
}

void errWarn(int code, const char* text) {
    errNotify(msgWarning);
    emit(kindWarning, code, text, nullptr);
    if (err.woListing) writeWoMessage(err.woListing, kindWarning, code, text);
}

void errWarnListingOnly(int code, const char* text) {
    errNotify(msgWarning);
    if (err.listing) writeLine(err.listing, kindWarning, code, text, nullptr);
}

void errWarnOutputOnly(int code, const char* text) { writeLine(stdout, kindWarning, code, text, nullptr); }

void errReportSymbol(int code, const char* name, const char* ext) {
    errNotify(msgError);
    ++err.count;
    emit(kindSymbol, code, name, ext);
}

std::string errSymbolText(const char* name, const char* ext) {
    std::string s = name ? name : "";
    if (ext && *ext && ext[0] != ' ') s += std::string(".") + ext;
    return s;
}

void errReportPair(int code, const char* name1, const char* ext1, const char* name2, const char* ext2) {
    std::string text = "from " + errSymbolText(name1, ext1) + " to " + errSymbolText(name2, ext2);
    errReport(code, text.c_str());
}

void errFatal(int code, const char* text) {
    if (!err.inFatal) {
        err.inFatal = true;  // a failure while cleaning up must not loop
        err.fatalCode = code;
        // The line being read is listed first; when that fails too (a full
        // disk), this message is still the one that is printed.
        if (thePass.endLine) {
            try {
                thePass.endLine();
            } catch (const PassFatal&) {
            }
        }
        // The outputs staged go first: on a full disk the space they held
        // is the listing's, which then takes the message even when it could
        // not be published before.
        if (fileStaging()) fileDiscardOutputs();
        lstReopenUnpublished();
        if (code >= 0) {
            if (thePass.kind == PassKind::A || thePass.kind == PassKind::Sim)
                emit(kindError, code, text, nullptr, err.fatalPlace);
            else
                errReport(code, text);
            // The simulator's waveform listing ends with it as the listing
            // does, so that a program reading it sees why the run stopped.
            if (thePass.kind == PassKind::Sim && err.woListing) writeWoMessage(err.woListing, kindError, code, text);
        }
        // The listing, with the message, is published unless it cannot be
        // written whole; the job ends here, so its copy goes.
        lstCloseListing();
        lstDropJobCopy();
        fileCloseAll();
        err.listing = nullptr;
        err.woListing = nullptr;
        if (thePass.cleanup) thePass.cleanup();
    }
    throw PassFatal{};
}

void errOutOfMemory(const char* area) { errFatal(thePass.outOfMemoryCode, area); }

void errSetColumn(int column) { err.column = column; }

int errFatalCode() { return err.fatalCode; }

void errSetFatalPlace(const std::string& file, int line) {
    err.fatalPlace = file.empty() ? std::string() : txtFormat(wpFormatSize, "%s(%d): ", file.c_str(), line);
}

void errQueue(int code, const char* text) {
    errNotify(msgError);
    ++err.count;
    enqueue(kindError, code, text, nullptr);
}

void errQueueWarning(int code, const char* text) {
    errNotify(msgWarning);
    enqueue(kindWarning, code, text, nullptr);
}

void errQueueSymbol(int code, const char* name, const char* ext) {
    errNotify(msgError);
    ++err.count;
    enqueue(kindSymbol, code, name, ext);
}

void errSetSimQueueForm() {
    err.caretWidth = errSimCaretWidth;
    err.caretIndent = "      ";
    err.blankAfterQueue = true;
    blankCaret();
}

void errQueueAt(int code, int column, const char* text) {
    errNotify(msgError);
    ++err.count;
    enqueueAt(column, kindError, code, text, nullptr);
}

void errQueueExpected(int column, const char* expected, const char* signal) {
    errNotify(msgError);
    ++err.count;
    enqueueAt(column, kindReport, 19, expected, signal);
}

void errQueueTestValue(int column, const char* value, const char* signal) {
    errNotify(msgError);
    ++err.count;
    enqueueAt(column, kindReport, 21, value, signal);
}

int errQueued() { return err.queued; }

std::string errQueueKey() {
    std::string key(err.caret, static_cast<size_t>(err.caretWidth));
    key.erase(key.find_last_of('^') + 1);
    for (int i = 0; i < err.queued; ++i) {
        const Queued& q = err.queue[i];
        key += '\n' + std::to_string(q.kind) + ' ' + std::to_string(q.code) + ' ' + q.text1 + '\x1f' + q.text2;
    }
    return key;
}

void errFlushQueue(FILE* stream, ErrForm form) {
    if (err.queued == 0 || !stream) return;
    if (form == ErrForm::Wo) {
        for (int i = 0; i < err.queued; ++i) writeWoLine(stream, err.queue[i]);
    } else {
        const bool toOutput = stream == stdout;
        if (!(toOutput && err.qForm)) {
            std::string caret(err.caret, static_cast<size_t>(err.caretWidth));
            caret.erase(caret.find_last_of('^') + 1);
            wpPutText(stream, (err.caretIndent + caret + "\n").c_str());
            if (!toOutput && thePass.listingLine) thePass.listingLine();
        }
        for (int i = 0; i < err.queued; ++i) {
            const Queued& q = err.queue[i];
            writeLine(stream, q.kind, q.code, q.has1 ? q.text1.c_str() : nullptr, q.has2 ? q.text2.c_str() : nullptr);
        }
    }
    if (err.blankAfterQueue) wpMsgFprintf(stream, "\n");
    std::fflush(stream);
}

void errCaretUnderListed(std::string_view line) {
    const auto width = static_cast<size_t>(err.caretWidth);
    for (size_t col = width; col-- > 0;) {
        if (err.caret[col] != '^') continue;
        const size_t at = txtListedColumn(line, col);
        if (at == col) break;  // no byte before it is widened, nor before any caret left of it
        err.caret[col] = ' ';
        if (at < width) err.caret[at] = '^';
    }
}

void errQueueClear() {
    blankCaret();
    for (int i = 0; i < err.queued; ++i) err.queue[i] = Queued{};
    err.queued = 0;
}

void errProgressStart() {
    err.lastTick = clockFn();
    err.marks = 0;
}

void errProgressEnd() { endProgressLine(); }

unsigned errTicksToSkip = 0;

void errProgressCheck() {
    errTicksToSkip = clockFn == systemClock ? 255 : 0;
    std::time_t now = clockFn();
    if (now - err.lastTick <= 5) return;
    errNotify(msgProgress);
    errNotify(msgProgress);
    wpMsgPrintf(err.marks % 2 == 0 ? "." : "_");
    if (err.marks >= 70) {
        wpMsgPrintf("\n");
        err.marks = 0;
    } else {
        ++err.marks;
    }
    err.lastTick = now;
}
