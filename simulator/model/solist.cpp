// The listings of a run, the end of each input line and the lines the
// vectors, MSG and the engine's traces print. A vector line holds the ORDER
// strings and spacings around the values; the bare line of the .wo only
// the values.
#include "solist.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "errors.h"
#include "files.h"
#include "files/absfile.h"
#include "front/lists.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/run.h"
#include "front/runfiles.h"
#include "front/source.h"
#include "front/tables.h"
#include "output.h"
#include "pass.h"
#include "sigguard.h"
#include "signals.h"
#include "statements.h"
#include "textfile.h"
#include "textformat.h"

namespace {

constexpr const char* stateLetters = "??01C?XZ";
constexpr int stateLow = 2, stateX = 6;

struct ListingState {
    FILE* so = nullptr;
    FILE* wo = nullptr;
    std::string soName, woName;
    // What each is written under until the run ends (empty: written
    // directly, a name that leads to a character device).
    std::string soTemp, woTemp;
    int soGuard = -1, woGuard = -1;  // the temporaries' slots for an interrupt
    bool content = false;  // a line of the input has been listed
    bool failed = false;   // a write to either failed: neither is kept
    bool fieldsPending = true;  // the field listing is still to be written
    int failedVectors = 0;      // vectors that raised a message
};
ListingState lst;

// The messages of a vector are listed the first repeatLimit times they
// come (a loop over a failing vector would list them without end); the
// times after are counted and told at the end of the run.
constexpr long repeatLimit = 100;
struct Repeated {
    unsigned vector = 0;  // where they came first
    long times = 0;
};
struct RepeatState {
    std::unordered_map<std::string, size_t> byKey;  // index in seen
    std::vector<Repeated> seen;
};
RepeatState repeats;

// Counts the queued messages; false when they have been listed enough.
bool listRepeat(unsigned vector) {
    const auto [it, added] = repeats.byKey.try_emplace(errQueueKey(), repeats.seen.size());
    if (added) repeats.seen.push_back(Repeated{vector, 0});
    return ++repeats.seen[it->second].times <= repeatLimit;
}

bool reachesCharDevice(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A listing is written under a name of the run's own beside its own name,
// guarded against interrupts from the moment it exists, and takes its name
// when the run ends: a file or a link of either kind under the name is
// replaced then, never written through. A name that leads to a character
// device (/dev/null) is written directly.
FILE* create(const std::string& name, std::string* temp, int* slot) {
    FILE* f = nullptr;
    temp->clear();
    if (reachesCharDevice(name)) {
        f = OpenTextFile(name.c_str(), "wt");
    } else {
        const size_t slash = name.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        const size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos || dot < dir.size() ? std::string() : name.substr(dot);
        SigHeld held;
        f = runCreateUnique(dir, "tmpkest", ext, temp, true);
        if (f) *slot = runGuard(*temp);
    }
    if (!f) errFatal(smOpen, name.c_str());
    return f;
}

[[noreturn]] void writeFailed(const std::string& name) {
    lst.failed = true;
    errFatal(smWrite, name.c_str());
}

void checkWrite(FILE* stream, const std::string& name) {
    if (stream && std::ferror(stream)) writeFailed(name);
}

void put(FILE* stream, const std::string& name, const std::string& text) {
    if (!stream) return;
    if (std::fputs(text.c_str(), stream) == EOF) writeFailed(name);
    checkWrite(stream, name);
}

void flushListing(FILE* stream, const std::string& name) {
    if (!stream) return;
    std::fflush(stream);
    checkWrite(stream, name);
}

// Flushes and closes a listing; false on a write error, which may show only
// then (a full disk, a quota).
bool closeStream(FILE*& stream) {
    if (!stream) return true;
    FILE* f = stream;
    stream = nullptr;
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    const bool closed = std::fclose(f) == 0;
    return flushed && closed;
}

void discard(std::string& temp, int& slot) {
    if (!temp.empty()) std::remove(temp.c_str());
    temp.clear();
    runUnguard(slot);
}

bool listing() { return simOption(optListing); }
bool verbose() { return simOption(optVerbose); }

std::string numbered(const char* format, unsigned number, const std::string& text) {
    char head[32];
    std::snprintf(head, sizeof head, format, number);
    return head + text + "\n";
}

// The queue of the line to the output, and with the listings on to both.
void flushQueue(bool toOutput) {
    if (toOutput) errFlushQueue(stdout);
    if (listing()) {
        errFlushQueue(lstSo());
        checkWrite(lstSo(), lst.soName);
        errFlushQueue(lstWo(), ErrForm::Wo);
        checkWrite(lstWo(), lst.woName);
    }
    errQueueClear();
}

// "order", any case, followed after blanks by ':'.
bool holdsOrderColon(const std::string& line) {
    std::string lower(line);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = lower.find("order"); at != std::string::npos; at = lower.find("order", at + 1)) {
        size_t i = at + 5;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
        if (i < lower.size() && lower[i] == ':') return true;
    }
    return false;
}

// One line a field, each taking a line number, then an empty numbered line.
void writeFieldListing() {
    if (!fldFirst()) return;
    for (const FieldEntry* f = fldFirst(); f; f = f->next) {
        std::string text = f->name + " = [";
        for (const SimToken* m = f->members.first; m; m = m->next) {
            text += m->text ? m->text : "";
            if (m->next) text += ",";
        }
        text += "];";
        if (text.size() > lstLineWidth) text.resize(lstLineWidth);
        put(lst.so, lst.soName, numbered("%4u: FIELD ", srcLine(), text));
        put(lst.wo, lst.woName, "#F " + text + "\n");
        srcAddLines(1);
    }
    put(lst.so, lst.soName, numbered("%4u:", srcLine(), ""));
    put(lst.wo, lst.woName, "\n");
    srcAddLines(1);
}

// A line being laid out: the vector line and the bare line of values.
struct Layout {
    std::string line = std::string(lstLineWidth, ' ');
    std::string bare = std::string(lstLineWidth, ' ');
    size_t pos = 0, barePos = 0;
    size_t limit = lstLineWidth;
    bool ended = false;

    void tooLong() {
        errQueue(smOutputFormat, "line too long");
        ended = true;
    }
    void items(const SimList* list) {
        for (const SimToken* t = list ? list->first : nullptr; t && !ended; t = t->next) {
            const char* text = t->text ? t->text : "";
            if (t->code == tcString) {
                const size_t n = std::strlen(text);
                if (pos + n > limit) {
                    errQueue(smOutputFormat, text);
                    continue;
                }
                line.replace(pos, n, text);
                pos += n;
            } else if (t->code == tcSpacing) {
                pos += std::strtoul(text, nullptr, 10);
                if (pos > limit) {
                    pos = limit;
                    tooLong();
                }
            } else {
                errQueue(smOutputFormat, text);  // a name has no place in a line of its own
            }
        }
    }
    // The value at the position; false once the line has ended.
    bool value(char c) {
        if (ended) return false;
        if (pos >= limit || barePos >= limit) {
            tooLong();
            return false;
        }
        line[pos++] = c;
        bare[barePos++] = c;
        return true;
    }
    void end() {
        line.resize(pos);
        bare.resize(barePos);
    }
};

// The letter a column shows: its value code's letter; a random value shows
// the level drawn for it.
char valueLetter(const OrderEntry& e) {
    if (e.actual == tvR) {
        const int drive = engDriveState(e.sym);
        return drive == stateLow ? '0' : drive == stateX ? 'R' : '1';
    }
    const char* text = lexValueText(e.actual);
    return text ? text[0] : '?';
}

// Lays out every ORDER entry into l, which starts blank; letter gives each
// column's character.
template <typename Letter>
void layoutInto(Layout& l, bool setColumns, size_t limit, Letter letter) {
    l.line.assign(lstLineWidth, ' ');
    l.bare.assign(lstLineWidth, ' ');
    l.pos = l.barePos = 0;
    l.ended = false;
    l.limit = limit;
    const int count = ordCount();
    for (int i = 0; i < count && !l.ended; ++i) {
        OrderEntry& e = ordEntry(i);
        l.items(&e.items);
        if (l.ended) break;
        if (setColumns) e.col = static_cast<int16_t>(l.pos);
        l.value(letter(e));
    }
    if (!l.ended) l.items(&ordEntry(count).items);
    l.end();
}

template <typename Letter>
Layout layoutColumns(bool setColumns, size_t limit, Letter letter) {
    Layout l;
    layoutInto(l, setColumns, limit, letter);
    return l;
}

// A vector line into out: head, the number in four digits at least (as
// "%04u"), the separator, the text and the newline.
void vectorNumbered(std::string& out, const char* head, unsigned number, const char* separator,
                    const std::string& text) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (n < 4) digits[n++] = '0';
    out.assign(head);
    while (n > 0) out.push_back(digits[--n]);
    out.append(separator);
    out.append(text);
    out.push_back('\n');
}

// The layout and the texts of the vector lines, kept from one vector to the
// next so that a line takes no allocation; they hold nothing between lines.
struct VectorLines {
    Layout layout;
    std::string so, wo;
};
VectorLines vectorLines;

void toSoAndOutput(const std::string& text) {
    if (verbose()) wpPutText(stdout, text.c_str());
    if (lstSo()) put(lst.so, lst.soName, text);
}

}  // namespace

void lstListingsReset() {
    repeats = RepeatState{};
    // Nothing of an earlier call is left to take a name.
    closeStream(lst.so);
    closeStream(lst.wo);
    discard(lst.soTemp, lst.soGuard);
    discard(lst.woTemp, lst.woGuard);
    lst = ListingState{};
}

void lstOpenListing() {
    lst.soName = simFileName(".so");
    lst.woName = simFileName(".wo");
    lst.so = create(lst.soName, &lst.soTemp, &lst.soGuard);
    lst.wo = create(lst.woName, &lst.woTemp, &lst.woGuard);
    put(lst.wo, lst.woName, "#WAVEFORM\n");
    const char* serial = passArg(argSerialText);
    char created[32] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(created, sizeof created, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
    put(lst.so, lst.soName, std::string("Vorn(QX) 4.8a  Simulation Listing  Serial# ") + (serial ? serial : "") + "\n");
    put(lst.so, lst.soName, "Input " + simFileName(".si") + "  Created " + created + "\n\n");
    flushListing(lst.so, lst.soName);
    errSetListing(lst.so);
    errSetWoListing(lst.wo);
}

void lstCloseListings() {
    errSetListing(nullptr);
    errSetWoListing(nullptr);
    if (!closeStream(lst.so)) writeFailed(lst.soName);
    if (!closeStream(lst.wo)) writeFailed(lst.woName);
}

void lstListingRenames(std::vector<FileRename>* outputs) {
    if (!lst.soTemp.empty()) outputs->push_back(FileRename{lst.soTemp, lst.soName});
    if (!lst.woTemp.empty()) outputs->push_back(FileRename{lst.woTemp, lst.woName});
}

void lstListingsPlaced(bool renamed) {
    if (renamed) {
        lst.soTemp.clear();
        lst.woTemp.clear();
    }
    discard(lst.soTemp, lst.soGuard);
    discard(lst.woTemp, lst.woGuard);
}

void lstAbandonListings() {
    errSetListing(nullptr);
    errSetWoListing(nullptr);
    const bool written = closeStream(lst.so) & closeStream(lst.wo);
    bool renamed = false;
    if (written && lst.content && !lst.failed) {
        std::vector<FileRename> outputs;
        lstListingRenames(&outputs);
        renamed = fileRenameAll(outputs).empty();
    }
    lstListingsPlaced(renamed);
}

FILE* lstSo() { return lst.so; }
FILE* lstWo() { return lst.wo; }
void lstPutSo(const std::string& text) { put(lstSo(), lst.soName, text); }
void lstPutWo(const std::string& text) { put(lstWo(), lst.woName, text); }

void lstEndOfLine(bool atEndOfFile) {
    if (!srcIsOpen()) return;
    lst.content = true;
    const std::string& line = srcLineText();
    if (lst.fieldsPending && listing() && holdsOrderColon(line)) {
        lst.fieldsPending = false;
        writeFieldListing();
    }
    const bool queued = errQueued() > 0;
    // The empty line that the end of the file ends after the last newline
    // is no line of the file; an empty line that a newline ends is one.
    const bool pastLastLine = atEndOfFile && line.empty() && !queued;
    if (!pastLastLine && !(stmtWithinVectors() && (stmtCompleting() || !queued))) {
        // Echoed whole: a NUL or a control byte of the input is shown, and
        // the carets move with the bytes they stand under.
        const std::string listed = txtListed(line);
        if (listing()) {
            put(lstSo(), lst.soName, numbered("%4u: ", srcLine(), listed));
            put(lstWo(), lst.woName, "#H " + listed + "\n");
        }
        if (queued) {
            errCaretUnderListed(line);
            wpPutText(stdout, numbered("%4u: ", srcLine(), listed).c_str());
            flushQueue(true);
        }
    }
    if (listing()) {
        flushListing(lstSo(), lst.soName);
        flushListing(lstWo(), lst.woName);
    }
    srcNextLine();
}

void lstColumns() { layoutColumns(true, lstLineWidth, valueLetter); }

void lstVectorLine() {
    Layout& l = vectorLines.layout;
    layoutInto(l, false, lstLineWidth, valueLetter);
    const unsigned number = static_cast<unsigned>(ordState().vectors + 1);
    std::string& so = vectorLines.so;
    vectorNumbered(so, "", number, ": ", l.line);
    if (listing()) {
        vectorNumbered(vectorLines.wo, "#V ", number, " ", l.bare);
        put(lstSo(), lst.soName, so);
        put(lstWo(), lst.woName, vectorLines.wo);
    }
    if (verbose()) wpPutText(stdout, so.c_str());
    if (errQueued() > 0) {
        ++lst.failedVectors;
        if (listRepeat(number))
            flushQueue(verbose());
        else
            errQueueClear();
    }
}

void lstReportRepeats() {
    for (const Repeated& r : repeats.seen) {
        if (r.times <= repeatLimit) continue;
        char vector[16];
        std::snprintf(vector, sizeof vector, "%04u", r.vector);
        toSoAndOutput("The messages of vector " + std::string(vector) + " came " + std::to_string(r.times - repeatLimit) +
                      " times more, not listed after the first " + std::to_string(repeatLimit) + ".\n");
    }
    repeats = RepeatState{};
}

void lstReportFailedVectors() {
    if (lst.failedVectors == 0) return;
    const std::string so = simFileName(".so");
    wpPutText(stdout, (std::to_string(lst.failedVectors) + " of " + std::to_string(ordState().vectors) +
                       (listing() ? " vectors failed, listed in " : " vectors failed, option l lists them in ") + so +
                       "\n")
                          .c_str());
}

void lstMessageLine(const SimList* list) {
    Layout l;
    l.items(list);
    l.end();
    toSoAndOutput(l.line + "\n");
}

void lstTraceText(const char* text) { toSoAndOutput(std::string(text ? text : "") + "\n"); }

void lstTraceSignals(const uint16_t* named, const uint16_t* shown, const uint16_t* high, int valueCode, int mode,
                     const int8_t* regs) {
    auto letter = [&](const OrderEntry& e) -> char {
        const unsigned col = static_cast<unsigned>(e.sym);
        if (mode == 0) {
            if (!shown || !tfTestBit(shown, col)) return '-';
            return lstStateLetter(engColumnValue(static_cast<int>(col), high && tfTestBit(high, col) ? 1 : 0));
        }
        if (mode == 1) return lstStateLetter(regs ? regs[col] : 0);
        return '?';
    };
    const Layout l = layoutColumns(false, lstLineWidth - 1, letter);
    if (mode == 0) {
        std::string names = "----> ";
        for (int i = 0; named && i < absSymbolCount(); ++i) {
            if (!tfTestBit(named, static_cast<unsigned>(i))) continue;
            const SymbolEntry& s = absSymbol(i);
            names += s.ext[0] ? std::string(s.name) + "." + s.ext + " " : std::string(s.name) + " ";
        }
        toSoAndOutput(names + "\n");
        toSoAndOutput(std::string("(") + lstStateLetter(valueCode) + ")   " + l.line + "\n");
    } else if (mode == 1) {
        toSoAndOutput("REGS  " + l.line + "\n");
    }
}

void lstTraceVector() {
    const Layout l = layoutColumns(false, lstLineWidth, valueLetter);
    toSoAndOutput("      " + l.line + "\n");
}

char lstStateLetter(int state) { return state >= 0 && state <= 7 ? stateLetters[state] : '?'; }
