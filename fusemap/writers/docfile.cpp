// The documentation file. Equations are written term by term from the bound
// frames with a column counter that wraps a line before a literal would pass
// column 79; the symbol table lists every symbol a reader of the design sees.
#include "docfile.h"

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "files.h"
#include "fitterpla.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/outfile.h"

namespace {

struct DocState {
    FILE* stream = nullptr;
    std::string name;
    // Tracks the printed width so that wrapCheck can break a line before column 79. Every line
    // start resets it to the indent that was written.
    int column = 0;  // printed width of the current equation line
};
DocState doc;

constexpr int docWidth = 79;
// Indexed by symKind, so kind 2 prints V and kind 9 prints N. Kinds 4, 12 and 13 print a blank.
constexpr char typeLetters[] = "UFVI X01DNMT  GB";

const char* const legend[4] = {
    "LEGEND    D : default variable         F : field      G : group",
    "          I : intermediate variable    N : node       M : extended node",
    "          U : undefined                V : variable   X : extended variable",
    "          T : function",
};

void put(const char* text) { std::fputs(text, doc.stream); }

// Before a literal of the given width: a new line of six blanks when the
// literal and two more characters would pass column 79.
void wrapCheck(int width) {
    // With column 70 and a literal of width 8, the check gives 8+70+2 = 80 > 79, so the literal
    // starts a new line at column 6. The two extra characters leave room for a '!' or a separator.
    if (width + doc.column + 2 > docWidth) {
        put("\n      ");
        doc.column = 6;
    }
}

// Named kinds print their name, and kinds 5, 8 and 10 print name.ext followed by a blank. Kinds 6
// and 7 print constants whose value flips with the sense. Anything else prints "? ". Only the
// named literals check for a wrap and add to the column.
void literal(const SectionContext& sec, int col, bool sense) {
    const SymbolEntry& e = sec.entries[size_t(col)];
    const int nameLen = int(std::strlen(e.name));
    switch (symKind(e)) {
    case 1: case 2: case 3: case 9: case 14: case 15:
        wrapCheck(nameLen);
        if (!sense) put("!"), doc.column += 1;
        put(e.name);
        doc.column += nameLen;
        break;
    case 5: case 8: case 10: {
        const int extLen = int(std::strlen(e.ext));
        wrapCheck(nameLen + extLen + 2);
        if (!sense) put("!"), doc.column += 1;
        std::fprintf(doc.stream, "%s.%s ", e.name, e.ext);
        doc.column += nameLen + extLen + 2;
        break;
    }
    // Kind 6 is printed as 0 and kind 7 as 1 when the sense is true; a false sense prints the
    // opposite digit.
    case 6: put(sense ? "0 " : "1 "); break;
    case 7: put(sense ? "1 " : "0 "); break;
    default:
        if (!sense) put("!");
        put("? ");
        break;
    }
}

// The columns a vector of a term holds, in column order.
template <typename F>
void forEachColumn(const FrameRecord& f, size_t term, TermVector vec, int nsym, F fn) {
    // Walks only the first 16*(ptbase-1) columns, capped at nsym. A ptbase of 3, for example,
    // limits the walk to 32 columns.
    f.term(term).forEach(vec, std::min<int>(nsym, int(16 * (f.ptbase - 1))), fn);
}

// Kinds 1, 14 and 15 are the F, G and B letters of typeLetters. A target of one of these kinds
// puts the equation in list mode, joined by ','.
bool isListType(int type) { return type == 1 || type == 14 || type == 15; }

void equation(const SectionContext& sec, const DeviceRecord& d, const FrameRecord& f) {
    const int nsym = int(sec.entries.size());
    bool listMode = false;
    char separator = '&';
    doc.column = 0;
    // The left side comes from term 0's var vector. Any list-type target turns list mode on for
    // the whole equation, and the last target decides the separator.
    forEachColumn(f, 0, TermVector::var, nsym, [&](int col) {
        const SymbolEntry& e = sec.entries[size_t(col)];
        literal(sec, col, docTargetSense(e, d));
        if (isListType(symKind(e))) listMode = true;
        separator = isListType(symKind(e)) ? ',' : '&';
        return true;
    });
    put(" =>\n    ");
    doc.column = 4;
    int liveRows = 0;
    for (int t = 0; t < f.count(); ++t) {
        const uint16_t control = f.kind(size_t(t));
        if (control & ptTermDeleted) continue;
        ++liveRows;
        bool first = true;
        forEachColumn(f, size_t(t), TermVector::dat, nsym, [&](int col) {
            // In list mode, every live row after the first also opens with the separator, so "a ,
            // b , c" runs on across rows. Otherwise a separator only comes between the literals of
            // one row.
            if (!first || (listMode && liveRows > 1)) {
                std::fprintf(doc.stream, " %c ", separator);
                doc.column += 3;
            }
            first = false;
            literal(sec, col, f.term(size_t(t)).test(TermVector::pol, unsigned(col)));
            // Returning false stops the walk, so no literal after the constant-0 column is
            // printed.
            return col != tfColFalse;  // the constant 0 ends the term
        });
        // A present or group-end row continues on a marked line at column 4. A plain row ends its
        // line except in list mode, where rows share a line until the final newline.
        if (control & ptTermPresent) {
            put("\n  # ");
            doc.column = 4;
        } else if (control & ptTermGroupEnd) {
            put("\n  $ ");
            doc.column = 4;
        } else if (!listMode) {
            put("\n");
            doc.column = 0;
        }
    }
    if (listMode) {
        put("\n");
        doc.column = 0;
    }
    // Leaves a blank line after each equation.
    put("\n");
}

bool hiddenName(const SymbolEntry& e) { return e.name[0] == '.'; }

void expandedTerms(const SectionContext& sec, const DeviceRecord& d) {
    docBanner(doc.stream, "Expanded Product Terms", docWidth, '=');
    put("\n");
    for (size_t i = 2; i < sec.entries.size(); ++i) {
        const SymbolEntry& e = sec.entries[i];
        const FrameRecord* f = sec.frameOf(int(i));
        // The expanded terms list each symbol from entry 2 that has a frame with at least one
        // term. Symbols with a hidden name, demorg 2 or ff 5 are left out.
        if (!f || f->count() < 1 || hiddenName(e) || e.demorg == 2 || e.ff == 5) continue;
        equation(sec, d, *f);
    }
}

void symbolRow(const SymbolEntry& e, const FrameRecord* f) {
    // '!' appears only when the declared polarity flag is set and docIsPolarityOutput agrees.
    const char pol = (e.flags & tfDpol) && docIsPolarityOutput(e) ? '!' : ' ';
    std::fprintf(doc.stream, " %-3c%-20s%-8s%-8d %-7c", pol, e.name, e.ext, int(e.pin), typeLetters[symKind(e)]);
    const int type = symKind(e);
    if (!f) {
        std::fprintf(doc.stream, "  %-6s  %-6s  %-6s\n", "-", "-", "-");
    } else if (type == 2 || type == 5 || type == 8 || type == 9 || type == 10) {
        // The minimum-level column prints the flag bits masked by tfMinl as a number.
        std::fprintf(doc.stream, "  %-6d  %-6d  %-6d\n", f->count(), int(f->header.ptmax), e.flags & tfMinl);
    } else if (type == 3 || type == 11) {
        std::fprintf(doc.stream, "  %-6d  %-6s  %-6s\n", f->count(), "-", "-");
    } else {
        std::fprintf(doc.stream, "  %-6s  %-6s  %-6s\n", "-", "-", "-");
    }
}

void symbolTable(const SectionContext& sec) {
    put("\f");
    docBanner(doc.stream, "Symbol Table", docWidth, '=');
    put("\n");
    const char* fmt = "%-4s%-20s%-8s%-8s%-8s%-8s%-8s%-8s\n";
    std::fprintf(doc.stream, fmt, "Pin", "Variable", "", "", "", "Pterms", " Max", " Min");
    std::fprintf(doc.stream, fmt, "Pol", "  Name", "Ext", "Pin", "Type", " Used", "Pterms", "Level");
    std::fprintf(doc.stream, "%-4s%-20s%-8s%-8s%-8s%-8s%-8s%-8s\n\n", "---", "--------", "---", "---", "----",
                 "------", "------", "-----");
    for (size_t i = 2; i < sec.entries.size(); ++i) {
        const SymbolEntry& e = sec.entries[i];
        const FrameRecord* f = sec.frameOf(int(i));
        // Here every ff above 5 is left out. An intermediate (kind 3) symbol is listed only when
        // its frame has terms.
        if (hiddenName(e) || e.demorg == 2 || e.ff > 5) continue;
        if (symKind(e) == 3 && (!f || f->count() < 1)) continue;
        symbolRow(e, f);
    }
    std::fprintf(doc.stream, "\n\n%s\n", legend[0]);
    std::fprintf(doc.stream, "%s\n", legend[1]);
    std::fprintf(doc.stream, "%s\n", legend[2]);
    std::fprintf(doc.stream, "%s\n\n", legend[3]);
    // A write error in the table becomes fatal here instead of at close.
    docFlush();
}

}  // namespace

bool docTargetSense(const SymbolEntry& e, const DeviceRecord& d) {
    // An lcell outside the cell table falls back to the target's own tfLpol flag.
    if (e.lcell >= 0 && size_t(e.lcell) < d.cells.size()) {
        const int pol = d.cells[size_t(e.lcell)].pol;
        // pol 6 drives the pin with the complement of the rows, 7 with them
        if (pol == 6 || pol == 7) return (pol == 6) == ((e.flags & tfDpol) != 0);
    }
    return (e.flags & tfLpol) == 0;
}

void docReset() { doc = DocState{}; }

void docOpen(const WriterView& v) {
    doc.name = v.besideSource(".doc");
    doc.stream = fileOpen(doc.name, "wt");
    if (!doc.stream) errFatal(vcmsg::couldNotOpen, doc.name.c_str());
}

void docClose() { outCloseStream(doc.stream, doc.name); }

FILE* docStream() { return doc.stream; }
const std::string& docName() { return doc.name; }

void docFlush() {
    // Without an open stream there is nothing to check, so it returns quietly.
    if (!doc.stream) return;
    if (std::fflush(doc.stream) != 0 || std::ferror(doc.stream)) errFatal(vcmsg::diskWrite, doc.name.c_str());
}

void docBanner(FILE* stream, const std::string& text, int width, char c) {
    // A negative width gives an empty rule, and a text wider than the width gets no padding. For
    // "Symbol Table" (12 characters) in 79 columns, pad is 33.
    const std::string rule(size_t(width > 0 ? width : 0), c);
    const int pad = (width - int(text.size())) / 2;
    std::fprintf(stream, "\n%s\n%s%s\n%s\n", rule.c_str(), std::string(size_t(pad > 0 ? pad : 0), ' ').c_str(),
                 text.c_str(), rule.c_str());
    std::fflush(stream);
}

void docWriteSection(const WriterView& v) {
    // Every writer that follows docOpen does nothing when the open did not produce a stream.
    if (!doc.stream) return;
    const SectionContext& sec = v.sec;
    docBanner(doc.stream, sec.design, docWidth, '*');
    put("\n");
    docFlush();
    put(jedHeaderBlock(jedJobOf(v), false).c_str());
    expandedTerms(sec, v.device());
    symbolTable(sec);
}

void docWriteStatistics(const WriterView& v) {
    if (!doc.stream) return;
    const SectionContext& sec = v.sec;
    const int arch = v.device().general.arch;
    // The merge statistics are written for arch 3 and arch 5 only.
    if (arch != 3 && arch != 5) return;
    std::fprintf(doc.stream, "\nTotal product terms merged: %d\n", sec.mergedTerms);
    std::fprintf(doc.stream, "\nTotal product terms used by OR Arrays: %d\n\n", int(sec.lastChainCount));
    docFlush();
}
