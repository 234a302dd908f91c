// The fitter PLA writer. The device's `plafmt` letters choose the dialect of
// the directive lines and a set of layout switches; `fpga` selects the
// fitter's names for latched, exclusive-or and pin-feedback columns. Rows
// with equal input parts are merged into the first of them.
#include "fitterpla.h"

#include <cctype>
#include <cstdarg>
#include <new>
#include <unordered_map>
#include <vector>

#include "errors.h"
#include "files.h"
#include "oedreader.h"
#include "output.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/outfile.h"
#include "road/vcread.h"

namespace {

// Warning code that fplaTranslateExt passes to errWarn when the device has no translation for an
// extension.
constexpr int codeUnknownExt = 14;
// Fatal code outputList raises when an output under fpga 10 ends more than one XOR group, because
// that layout has only a left and a right column.
constexpr int codeTooManyXor = 24;
// Size of fileCopy's buffer; if it cannot be allocated, fileCopy returns -1 before opening either
// file.
constexpr size_t copyBufferSize = 32767;
// fplaPut writes any text in pieces of at most this many characters, so a long row takes several
// calls.
constexpr size_t putPiece = 256;  // well inside the output layer's format buffer

// Bits of each symbol's usage entry: useInput makes it a column of the input part, useOutput a
// column of the output part, and useFalse means any row whose data vector holds it writes all its
// outputs as '0'.
constexpr uint8_t useInput = 1, useOutput = 2, useFalse = 4;

// Layout switches of `plafmt`.
constexpr unsigned swNoZeroPin = 1u << 0;    // p
constexpr unsigned swNoType = 1u << 1;       // F
constexpr unsigned swCopyTt2 = 1u << 2;      // 2
constexpr unsigned swNoWrap = 1u << 3;       // s
constexpr unsigned swNoPlus = 1u << 4;       // P
constexpr unsigned swTool = 1u << 5;         // T
constexpr unsigned swNoDevice = 1u << 6;     // D
constexpr unsigned swJedecFile = 1u << 7;    // J
// fplaWrite sets the bit of every letter found anywhere in plafmt; 'J' is also read by
// fplaSetDialect for jedecKw, so one letter can act in both places.
constexpr struct {
    char letter;
    unsigned bit;
} switchLetters[] = {{'p', swNoZeroPin}, {'F', swNoType}, {'2', swCopyTt2}, {'s', swNoWrap},
                     {'P', swNoPlus},    {'T', swTool},   {'D', swNoDevice}, {'J', swJedecFile}};

// The defaults hold for a plafmt without 'A'; 'A' swaps the prefix and the PIN/NODE keywords, and
// 'G' clears groupKw only when 'A' is absent.
struct Dialect {
    std::string prefix = "#$";
    bool jedecKw = false;
    std::string pinsKw = "PINS", nodesKw = "NODES", groupKw = "GROUP";  // groupKw empty: no GROUP lines
    bool plainPolarity = false;
};

// State of one fplaWrite call, cleared before and after it; rowCount counts live rows in
// buildUsage and loses one per merge in buildRows, so it ends equal to rows.size().
struct FitterState {
    unsigned switches = 0;
    Dialect dialect;
    bool deviceGiven = false;
    std::vector<uint8_t> usage;
    int inputCols = 0, outputCols = 0, rowCount = 0;
    std::vector<std::string> rows;  // input part, a blank, output part; merged rows left out
    std::string phase;
};
// Single shared instance; the writers here read and fill it in the order writeFile calls them.
FitterState fpla;

// What one file is written from.
struct Job {
    // Stream that the file text goes to; the references below point into the caller's view for the
    // length of writeFile.
    FILE* out;
    const WriterView& view;
    const SectionContext& sec;
    const LibraryContext& lib;
    int fpga;
};

// A row counts unless its kind carries ptTermDeleted; every pass over rows filters with this same
// test.
bool live(const FrameRecord& f, int r) { return (f.kind(size_t(r)) & ptTermDeleted) == 0; }
bool has(unsigned sw) { return (fpla.switches & sw) != 0; }

// Compares up to the end of the shorter string, then equal only if both end together, so "D" does
// not match "DQ".
bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}
// True when the symbol's extension equals any listed one, ignoring case.
bool extAmong(const SymbolEntry& e, std::initializer_list<const char*> exts) {
    for (const char* x : exts)
        if (sameIgnoringCase(e.ext, x)) return true;
    return false;
}

// Removes trailing blanks only; leading blanks stay.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void put(FILE* f, const std::string& text) { fplaPut(f, text); }

// --- Symbol predicates over the columns of the usage table ---

bool isColumn(int s, uint8_t bit) { return (fpla.usage[size_t(s)] & bit) != 0; }

// Scans symbols in index order and returns the first with the usage bit, the same name as `of` and
// a passing test, or -1; `of` itself can be the match.
template <class Fn>
int firstColumn(const SectionContext& sec, const SymbolEntry& of, uint8_t bit, Fn test) {
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (isColumn(s, bit) && std::string_view(e.name) == of.name && test(e)) return s;
    }
    return -1;
}

// True when some output column of the same name has a register extension (D, L, T, J, K, R or S,
// any case).
bool registered(const SectionContext& sec, const SymbolEntry& s) {
    return firstColumn(sec, s, useOutput, [](const SymbolEntry& e) {
               return extAmong(e, {"D", "L", "T", "J", "K", "R", "S"});
           }) >= 0;
}
// Only the first matching input column decides: 1 if its extension is `one`, 2 if `two`, 0 when
// none; an LQ column met before a DQ column gives 2.
int partner(const SectionContext& sec, const SymbolEntry& s, const char* one, const char* two) {
    const int c = firstColumn(sec, s, useInput, [&](const SymbolEntry& e) { return extAmong(e, {one, two}); });
    if (c < 0) return 0;
    return sameIgnoringCase(sec.entries[size_t(c)].ext, one) ? 1 : 2;
}
int latchPartner(const SectionContext& sec, const SymbolEntry& s) { return partner(sec, s, "DQ", "LQ"); }
int ioLatchPartner(const SectionContext& sec, const SymbolEntry& s) { return partner(sec, s, "IOD", "IOL"); }
bool pinPartner(const SectionContext& sec, const SymbolEntry& s) {
    return firstColumn(sec, s, useInput, [](const SymbolEntry& e) { return extAmong(e, {"PIN", "IO"}); }) >= 0;
}
bool toggleOutput(const SectionContext& sec, const SymbolEntry& s) {
    return firstColumn(sec, s, useOutput, [](const SymbolEntry& e) { return extAmong(e, {"T"}); }) >= 0;
}
// Counts live rows that end a group; a symbol without a frame gives 0. An output with n such rows
// takes n+1 output columns.
int xorCount(const SectionContext& sec, int s) {
    const FrameRecord* f = sec.frameOf(s);
    int n = 0;
    if (f)
        for (int r = 0; r < f->count(); ++r)
            if (live(*f, r) && (f->kind(size_t(r)) & ptTermGroupEnd)) ++n;
    return n;
}
// A latch found beside the output, by a DQ/LQ input column or, for the
// clock, reset and preset extensions, an IOD/IOL one: 1 wins over 2.
int latchOf(const SectionContext& sec, const SymbolEntry& s) {
    const int latch = latchPartner(sec, s);
    // The IOD/IOL search is made only when the output itself has one of these control extensions;
    // otherwise io stays 0.
    const int io = extAmong(s, {"IOCK", "IOAR", "IOAP", "IOSR", "IOSP"}) ? ioLatchPartner(sec, s) : 0;
    if (latch == 1 || io == 1) return 1;
    return latch == 2 || io == 2 ? 2 : 0;
}

// --- Usage table ---

bool takesFrame(const SectionContext& sec, int s) {
    // Rows come only from symbols with a frame, a name not starting with '.', and a kind other
    // than 1, 3, 11 or 14; buildUsage and buildRows share this test so the row count and the row
    // list agree.
    const SymbolEntry& e = sec.entries[size_t(s)];
    return sec.frameOf(s) && e.name[0] != '.' && !anyOf(symKind(e), {1, 3, 11, 14});
}

// First pass marks columns from the data and variable vectors of every live row; second pass
// counts them, e.g. an output with two group-end rows adds 3 to outputCols.
void buildUsage(const SectionContext& sec) {
    try {
        fpla.usage.assign(size_t(sec.nsym), 0);
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "");
    }
    for (int s = 0; s < sec.nsym; ++s) {
        if (!takesFrame(sec, s)) continue;
        const FrameRecord& f = *sec.frameOf(s);
        for (int r = 0; r < f.count(); ++r) {
            if (!live(f, r)) continue;
            // Counts every live row before merging; buildRows takes one off for each merged row.
            ++fpla.rowCount;
            const FrameTerm& term = f.term(size_t(r));
            term.forEach(TermVector::dat, sec.nsym, [&](int c) {
                const int t = symKind(sec.entries[size_t(c)]);
                if (anyOf(t, {2, 5, 9, 10, 12, 13})) fpla.usage[size_t(c)] |= useInput;
                if (t == 6) fpla.usage[size_t(c)] |= useFalse;
            });
            term.forEach(TermVector::var, sec.nsym, [&](int c) {
                if (anyOf(symKind(sec.entries[size_t(c)]), {2, 5, 8, 9, 10})) fpla.usage[size_t(c)] |= useOutput;
            });
        }
    }
    for (int s = 0; s < sec.nsym; ++s) {
        if (isColumn(s, useInput)) ++fpla.inputCols;
        // Each output needs its XOR count read now, since outputList and buildRows must emit the
        // same number of columns.
        if (isColumn(s, useOutput)) fpla.outputCols += 1 + xorCount(sec, s);
    }
}

// --- Header lines ---

std::string moduleName(const std::string& name) {
    // Takes the first 8 characters and cuts at the last blank, or else at the last '.':
    // "counter.abl" gives "counter", "my design" gives "my".
    std::string m = name.substr(0, 8);
    size_t cut = m.rfind(' ');
    if (cut == std::string::npos) cut = m.rfind('.');
    if (cut != std::string::npos) m.resize(cut);
    return m;
}

// A device alias always decides the lines and is written even when the copied OED text already
// gave a device; without an alias, deviceGiven suppresses them.
void deviceLines(const Job& j) {
    const std::string& pre = fpla.dialect.prefix;
    auto pair = [&](const char* device, const char* package) {
        put(j.out, pre + " DEVICE " + device + "\n");
        put(j.out, pre + " PACKAGE " + package + "\n");
    };
    const std::string& alias = j.lib.device.general.alias;
    if (!alias.empty()) {
        // The comparison covers the alias's first six characters, including its leading blank.
        if (alias.compare(0, 6, " c374t") == 0)
            pair("C374", "CYC374TQFP");
        else if (alias.compare(0, 6, " c373t") == 0)
            pair("C373", "CYC373TQFP");
        else
            put(j.out, pre + " DEVICE  " + alias + "\n");
        return;
    }
    if (fpla.deviceGiven) return;
    if (sameIgnoringCase(j.sec.part.c_str(), "c374t"))
        pair("C374", "CYC374TQFP");
    else if (sameIgnoringCase(j.sec.part.c_str(), "c373t"))
        pair("C373", "CYC373TQFP");
    else
        put(j.out, pre + " DEVICE  " + j.sec.part + "\n");
}

void writeHeader(const Job& j) {
    const std::string& pre = fpla.dialect.prefix;
    if (has(swTool)) put(j.out, pre + " TOOL Darvex\n");
    put(j.out, "# Berkeley PLA format generated using Vorn(QX) 4.8a\n");
    put(j.out, fplaFormat("# %-9s%s\n", "Serial#", j.view.serial.c_str()));
    put(j.out, fplaFormat("# %-9s%s", "Created", jedCreatedText(j.view.started).c_str()));
    put(j.out, "#\n");
    for (int k = 0; k < jedLabels; ++k)
        put(j.out, fplaFormat("#    %-12s", jedLabelNames[k]) + trimmed(jedHeaderText(j.sec.texts, k)) + "\n");
    put(j.out, "#\n");
    const std::string name = jedHeaderText(j.sec.texts, 0);
    put(j.out, pre + " TITLE  " + trimmed(name) + "\n");
    if (j.fpga == 13) put(j.out, pre + " TITLE  " + trimmed(jedHeaderText(j.sec.texts, 1)) + "\n");
    // The OED copy must come before deviceLines, since fplaCopyOed is what may set deviceGiven.
    if (FILE* oedFile = fplaOpenOed(j.view)) {
        fplaCopyOed(oedFile, j.out, &fpla.deviceGiven);
        fileClose(oedFile);
    }
    const std::string module = moduleName(name);
    put(j.out, pre + " MODULE  " + module + "\n");
    if (fpla.dialect.jedecKw) put(j.out, pre + " JEDECFILE  " + module + "\n");
    if (!has(swNoDevice)) deviceLines(j);
    // The first character of fmt is skipped; the trimmed rest goes on a COMMAND line only for fpga
    // 13 (with a "1 _" lead) or fpga 10.
    if (j.sec.fmt.size() > 1) {
        const std::string letters = trimmed(j.sec.fmt.substr(1));
        if (j.fpga == 13) put(j.out, pre + " COMMAND 1 _" + letters + "\n");
        if (j.fpga == 10) put(j.out, pre + " COMMAND " + letters + "\n");
    }
    if (j.view.options.has(opt::security)) put(j.out, "#$ PROPERTY DARVEX SECURITY = ON\n");
}

// The PINS (kind 2) or NODES (kind 9) line, when there is one to list.
void pinList(const Job& j, int kind) {
    // Scanning starts at symbol 2, so the first two symbols never appear; each entry reads name,
    // sign, then ":number", e.g. "A+:3 ".
    const SectionContext& sec = j.sec;
    const int npins = j.lib.device.general.npins;
    std::vector<int> listed;
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (symKind(e) == kind && e.name[0] != '.') listed.push_back(s);
    }
    if (listed.empty()) return;
    const Dialect& d = fpla.dialect;
    std::string line = kind == 2 ? fplaFormat("%s %s  %2d ", d.prefix.c_str(), d.pinsKw.c_str(), int(listed.size()))
                                 : fplaFormat("%s %s %2d ", d.prefix.c_str(), d.nodesKw.c_str(), int(listed.size()));
    for (int s : listed) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const bool dpol = (e.flags & tfDpol) != 0;
        bool minus;
        int number = e.pin;
        if (kind == 2) {
            // A pin takes '-' only when it has tfDpol and either the dialect uses plain polarity
            // or an output column of its name is registered.
            minus = dpol && (d.plainPolarity || registered(sec, e));
        } else {
            minus = d.plainPolarity && dpol;
            // For fpga 10 or 13 a node number above the pin count restarts at 1: with 28 pins,
            // node 30 is written as 3.
            if ((j.fpga == 10 || j.fpga == 13) && e.pin > npins) number = e.pin - npins + 1;
        }
        line += e.name;
        if (minus)
            line += "-";
        else if (!has(swNoPlus))
            line += "+";
        // With the 'p' switch a zero number is written bare, without ":0".
        if (!(has(swNoZeroPin) && number == 0)) line += ':' + std::to_string(number);
        line += " ";
    }
    put(j.out, line + "\n");
}

// Each kind-14 symbol with a frame gives one line: the upper-cased name of row 0's first owner,
// then every data member of its live rows, cut at "$demorg".
void groupLines(const Job& j) {
    const SectionContext& sec = j.sec;
    for (int s = 0; s < sec.nsym; ++s) {
        const FrameRecord* f = sec.frameOf(s);
        if (symKind(sec.entries[size_t(s)]) != 14 || !f) continue;
        const int owner = frmFirstOwner(f->term(0), sec.nsym);
        std::string text = upper(owner >= 0 ? sec.entries[size_t(owner)].name : "") + " ";
        for (int r = 0; r < f->count(); ++r) {
            if (!live(*f, r)) continue;
            f->term(size_t(r)).forEach(TermVector::dat, sec.nsym, [&](int c) {
                std::string member = sec.entries[size_t(c)].name;
                const size_t demorg = member.find("$demorg");
                if (demorg != std::string::npos) member.resize(demorg);
                text += member + " ";
            });
        }
        put(j.out, fpla.dialect.prefix + " GROUP " + text + "\n");
    }
}

// --- Column lists ---

// The wrapping column counter of the .ilb and .ob lines.
struct ListLine {
    FILE* out;
    const char* label;
    int counter = 0;
    void next() {
        if (counter == 0) {
            put(out, fplaFormat("%-6s", label));
            counter = 6;
        } else if (counter > 60) {
            put(out, "\n      ");
            counter = 6;
        }
        // With 's' the counter restarts at 1 for every entry, so a line breaks only when one entry
        // alone passes 60 columns, and the label is never repeated.
        if (has(swNoWrap)) counter = 1;
    }
    void add(const std::string& text) {
        put(out, text);
        counter += int(text.size());
    }
};

// A column without its own extension gets the translated "reg" when, for fpga 3, 10 or 13, an
// input column of its name has PIN or IO, or otherwise when it is registered.
void inputList(const Job& j) {
    ListLine l{j.out, ".ilb"};
    const SectionContext& sec = j.sec;
    for (int s = 0; s < sec.nsym; ++s) {
        if (!isColumn(s, useInput)) continue;
        const SymbolEntry& e = sec.entries[size_t(s)];
        l.next();
        l.add(e.name);
        std::string ext;
        if (e.ext[0])
            ext = fplaTranslateExt(j.lib, e.ext);
        else if (anyOf(j.fpga, {3, 10, 13}) ? pinPartner(sec, e) : registered(sec, e))
            ext = fplaTranslateExt(j.lib, "reg");
        if (!ext.empty()) l.add("." + ext);
        l.add(" ");
    }
    put(j.out, "\n");
}

// Maps a short control extension to its io form; any other extension gives an empty string.
std::string longForm(const char* ext) {
    static const char* const forms[][2] = {{"ar", "ioar"}, {"sr", "iosr"}, {"ap", "ioap"},
                                           {"sp", "iosp"}, {"ck", "iock"}, {"ckmux", "iockmux"}};
    for (const auto& f : forms)
        if (sameIgnoringCase(ext, f[0])) return f[1];
    return "";
}

// Must emit exactly the columns buildUsage counted for each output, in the same order buildRows
// fills them.
void outputList(const Job& j) {
    ListLine l{j.out, ".ob"};
    const SectionContext& sec = j.sec;
    for (int s = 0; s < sec.nsym; ++s) {
        if (!isColumn(s, useOutput)) continue;
        const SymbolEntry& e = sec.entries[size_t(s)];
        const int x = xorCount(sec, s);
        l.next();
        std::string name = e.name;
        if (e.ext[0]) {
            std::string ext;
            if (j.fpga == 10 && x == 0) {
                const int latch = latchOf(sec, e);
                if (latch) name += latch == 1 ? "_R" : "_L";
                ext = fplaTranslateExt(j.lib, e.ext);
            } else if (j.fpga == 13) {
                if (latchOf(sec, e)) name += "_R";
                ext = fplaTranslateExt(j.lib, e.ext);
            } else if (j.fpga != 10) {
                // For other fpga values a DQ/LQ input beside the output switches its extension to
                // the long form before translation.
                ext = fplaTranslateExt(j.lib, latchPartner(sec, e) == 0 ? std::string(e.ext) : longForm(e.ext));
            }
            if (!ext.empty()) name += "." + ext;
        }
        if (x == 0) {
            l.add(name);
        } else if (j.fpga == 10) {
            // Under fpga 10 an XOR output becomes two columns, e.g. with a D register "Q.XORL_REG
            // Q.XORR_REG"; index 4 of ".XORL" is the 'L' turned into 'R'.
            if (x > 1) errFatal(codeTooManyXor, name.c_str());
            std::string suffix = ".XORL";
            const int reg = firstColumn(sec, e, useOutput, [](const SymbolEntry& o) {
                return extAmong(o, {"D", "T", "L"});
            });
            if (reg >= 0) {
                const SymbolEntry& r = sec.entries[size_t(reg)];
                suffix += extAmong(r, {"D"}) ? "_REG" : extAmong(r, {"T"}) ? "_T" : "_G";
            }
            std::string right = suffix;
            right[4] = 'R';
            l.add(name + suffix + " " + name + right);
        } else {
            // The last character is stepped before each use, so two XOR groups give "Q.X1 Q.X2
            // Q.X3".
            std::string n = name + ".X0";
            for (int k = 0; k <= x; ++k) {
                ++n.back();
                l.add(k ? " " + n : n);
            }
        }
        // The '-' follows the output's last column name; registered outputs outside fpga 13 take
        // it from tfLpol alone, the rest when tfDpol and tfLpol differ.
        if (docIsPolarityOutput(e)) {
            const bool dpol = (e.flags & tfDpol) != 0, lpol = (e.flags & tfLpol) != 0;
            const bool minus = (j.fpga != 13 && registered(sec, e)) ? lpol : dpol != lpol;
            if (minus) put(j.out, "-");
        }
        // One '1' per column written, so the .phase string is as long as .o says.
        fpla.phase.append(size_t(x + 1), '1');
        l.add(" ");
    }
    put(j.out, "\n");
}

// --- Rows ---

void buildRows(const Job& j) {
    const SectionContext& sec = j.sec;
    std::vector<int> inputs, outputs, xors;
    for (int s = 0; s < sec.nsym; ++s) {
        if (isColumn(s, useInput)) inputs.push_back(s);
        if (isColumn(s, useOutput)) {
            outputs.push_back(s);
            xors.push_back(xorCount(sec, s));
        }
    }
    // Whether a column's literal is written in the opposite sense.
    std::vector<bool> inverted;
    for (int c : inputs) {
        const SymbolEntry& e = sec.entries[size_t(c)];
        const bool dpol = (e.flags & tfDpol) != 0;
        // A literal is flipped only for dialects without plain polarity, for tfDpol columns that
        // are unregistered or, under fpga 13, have no T output.
        inverted.push_back(!fpla.dialect.plainPolarity && dpol &&
                           (!registered(sec, e) || (j.fpga == 13 && !toggleOutput(sec, e))));
    }
    std::unordered_map<std::string, size_t> firstOf;  // input part -> the row it merges into
    for (int s = 0; s < sec.nsym; ++s) {
        if (!takesFrame(sec, s)) continue;
        const FrameRecord& f = *sec.frameOf(s);
        int group = 0;
        for (int r = 0; r < f.count(); ++r) {
            if (!live(f, r)) continue;
            const FrameTerm& term = f.term(size_t(r));
            std::string text;
            bool dead = false;
            term.forEach(TermVector::dat, sec.nsym, [&](int c) { dead = dead || isColumn(c, useFalse); });
            for (size_t k = 0; k < inputs.size(); ++k) {
                const unsigned c = unsigned(inputs[k]);
                if (!term.test(TermVector::dat, c))
                    text += '-';
                else
                    text += (term.test(TermVector::pol, c) != inverted[k]) ? '1' : '0';
            }
            const size_t inputPart = text.size();
            for (size_t k = 0; k < outputs.size(); ++k) {
                const char on = !dead && term.test(TermVector::var, unsigned(outputs[k])) ? '1' : '0';
                if (xors[k] == 0) {
                    text += on;
                } else {
                    // The current group index of the symbol being scanned picks which of the x+1
                    // columns gets the output; the others are '0'.
                    for (int g = 0; g <= xors[k]; ++g) text += g == group ? on : '0';
                }
            }
            // The group advances after its ending row, so the row that closes group 0 still writes
            // into column 0.
            if (term.kind() & ptTermGroupEnd) ++group;
            // Rows with the same input part merge by OR of their outputs into the first: "1-0"
            // with "10" and then "01" leaves one row "1-0 11".
            auto [it, fresh] = firstOf.emplace(text.substr(0, inputPart), fpla.rows.size());
            if (!fresh) {
                std::string& into = fpla.rows[it->second];
                for (size_t i = inputPart; i < text.size(); ++i)
                    if (text[i] == '1') into[i] = '1';
                --fpla.rowCount;
                continue;
            }
            try {
                fpla.rows.push_back(std::move(text));
            } catch (const std::bad_alloc&) {
                errFatal(vcmsg::outOfMemory, "");
            }
        }
    }
    // The blank between the parts goes in after all merging, since merge keys and merge indexes
    // count without it.
    for (std::string& row : fpla.rows) row.insert(size_t(fpla.inputCols), 1, ' ');
}

// buildUsage must run before pinList (registered reads usage) and before the .i/.o counts;
// buildRows runs before .p because merging lowers rowCount.
void writeFile(const Job& j) {
    writeHeader(j);
    buildUsage(j.sec);
    pinList(j, 2);
    pinList(j, 9);
    if (!fpla.dialect.groupKw.empty() && anyOf(j.fpga, {1, 10, 13})) groupLines(j);
    put(j.out, fplaFormat(".i %d\n.o %d\n", fpla.inputCols, fpla.outputCols));
    if (!has(swNoType)) put(j.out, ".type f\n");
    inputList(j);
    outputList(j);
    buildRows(j);
    put(j.out, ".phase " + fpla.phase + "\n");
    put(j.out, fplaFormat(".p %d\n", fpla.rowCount));
    for (const std::string& row : fpla.rows) put(j.out, row + "\n");
    put(j.out, ".e\n");
}

}  // namespace

// Also clears the switches, dialect, rows and phase of any earlier call.
void fplaReset() { fpla = FitterState{}; }

// 'A' takes precedence over 'G'; 'J' and 'o' apply in either case.
void fplaSetDialect(const std::string& plafmt) {
    Dialect& d = fpla.dialect;
    d = Dialect{};
    if (plafmt.find('A') != std::string::npos) {
        d.prefix = "#AMD";
        d.pinsKw = "PIN";
        d.nodesKw = "NODE";
    } else if (plafmt.find('G') != std::string::npos) {
        d.groupKw.clear();
    }
    d.jedecKw = plafmt.find('J') != std::string::npos;
    d.plainPolarity = plafmt.find('o') != std::string::npos;
}

// State is reset both before and after, so nothing from one section's file reaches the next.
void fplaWrite(const WriterView& v, int fpga) {
    fplaReset();
    const std::string name = v.besideSource(".pla");
    const std::string& plafmt = v.device().general.plafmt;
    for (const auto& s : switchLetters)
        if (plafmt.find(s.letter) != std::string::npos) fpla.switches |= s.bit;
    fplaSetDialect(plafmt);
    outWriteFile(name, [&](FILE* f) { writeFile(Job{f, v, v.sec, v.lib, fpga}); });
    if (has(swCopyTt2)) {
        const std::string tt2 = v.besideSource(".tt2");
        // A copy cut short is not left for the fitter to read; a name that
        // could not be opened is not ours to remove.
        const int copied = fileCopy(name, tt2);
        if (copied == -4) fileRemoveOutput(tt2);
        // Every nonzero copy result, from -1 to -4, is reported under the tt2 name.
        if (copied != 0) errReport(vcmsg::diskWrite, tt2.c_str());
    }
    fplaReset();
}

// Kinds 2, 5, 9 and 10 qualify when they have no extension or exactly one of these lower-case
// register letters; unlike extAmong, upper-case "D" does not match.
bool docIsPolarityOutput(const SymbolEntry& symbol) {
    if (!anyOf(symKind(symbol), {2, 5, 9, 10})) return false;
    if (!symbol.ext[0]) return true;
    static const char* const registerInputs[] = {"d", "t", "l", "j", "k", "r", "s"};
    for (const char* r : registerInputs)
        if (std::string_view(symbol.ext) == r) return true;
    return false;
}

// Returns the target of the first record matching the extension, ignoring case; with no match it
// warns and returns the extension unchanged.
std::string fplaTranslateExt(const LibraryContext& lib, const std::string& ext) {
    for (const FitterExtRecord& r : lib.device.fitterExts)
        if (sameIgnoringCase(r.from.c_str(), ext.c_str())) return r.to;
    errWarn(codeUnknownExt, ext.c_str());
    return ext;
}

// Returns 0 on success, -1 without a buffer, -2 if the source will not open, -3 if the target will
// not, and -4 after a read, write, flush or close error.
int fileCopy(const std::string& from, const std::string& to) {
    std::vector<char> buffer;
    try {
        buffer.resize(copyBufferSize);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    FILE* in = fileOpen(from, "rb");
    if (!in) return -2;
    FILE* out = fileOpen(to, "wb");
    if (!out) {
        fileClose(in);
        return -3;
    }
    int result = 0;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        if (std::fwrite(buffer.data(), 1, n, out) != n) {
            result = -4;
            break;
        }
    }
    // A read error after a clean loop still fails the copy, since fread's 0 does not tell end from
    // error.
    if (std::ferror(in) && result == 0) result = -4;
    fileClose(in);
    // Buffered data reaches the file only on flush or close, so both are checked before success is
    // reported.
    if (std::fflush(out) != 0 || std::ferror(out)) result = -4;
    if (fileClose(out) != 0) result = -4;
    return result;
}

// A null stream sends the text to the message printer instead of a file, which is how fplaShow
// works.
void fplaPut(FILE* stream, const std::string& text) {
    for (size_t p = 0; p < text.size(); p += putPiece) {
        const std::string piece = text.substr(p, putPiece);
        if (stream)
            wpMsgFprintf(stream, "%s", piece.c_str());
        else
            wpMsgPrintf("%s", piece.c_str());
    }
}

void fplaShow(const std::string& text) { fplaPut(nullptr, text); }

// Measures first, then formats into a string of that length; the second pass needs its own va_list
// copy, and a negative length gives an empty string.
std::string fplaFormat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    // The size n+1 lets the terminating null land on the string's own terminator slot.
    if (n > 0) std::vsnprintf(s.data(), size_t(n) + 1, format, again);
    va_end(again);
    return s;
}
