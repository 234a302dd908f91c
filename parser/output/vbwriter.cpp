// Writes VB<id>: for each design block its header (rewritten at the end with
// the final symbol count), the header texts, the pseudo-symbols, the sorted
// symbols, the end record and one equation per assigned symbol.
#include "vbwriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "errors.h"
#include "files.h"
#include "paths.h"
#include "reader/keywords.h"
#include "reader/pools.h"
#include "regconv.h"

namespace {

constexpr int codeCouldNotOpen = 1;
constexpr int codeAlreadyDeclared = 14;
constexpr int codeOutOfMemory = 15;
constexpr int codeDiskWrite = 17;
constexpr int codeNoExpression = 18;
constexpr int codeSelfDependent = 30;
constexpr int codeNameTooLong = 39;
constexpr int codeReachesNothing = 52;
constexpr int unreachedShown = 10;  // warnings 52 of a block on the output
constexpr int codeTokenUnresolved = 1006;
constexpr int codeAssignedNotMarked = 1024;
constexpr int codeNoSymbolFlag = 1035;
constexpr int codeBadVariableType = 1041;
constexpr int codeNoDevice = 1042;

constexpr const char* missingItem = "xxxxxx";
// What the name and extension fields of a symbol record hold.
constexpr size_t nameWidth = vbs::name.width;
constexpr size_t extWidth = vbs::ext.width - 1;
constexpr size_t recordLimit = 0xFFFF;  // symbol records of one block
constexpr size_t tokenLimit = size_t(1) << 24;  // token records of one block (96 MiB)

struct VbState {
    FILE* stream = nullptr;
    std::string name;
    VbWriteOptions options;
    SymExport array;               // the records of the block being written
    std::string blockName;
    size_t blockTokens = 0;        // token records of the block so far
    std::vector<char> inProgress;  // intermediates being substituted
    // The block's declared names (pins, nodes, fields, groups) by their
    // lower-case spelling, each name once, in the order of the records.
    std::unordered_map<std::string, std::vector<const char*>> declaredByCase;
    int unreached = 0;  // warnings 52 of the block so far
};
VbState vb;

void writeBytes(const uint8_t* bytes, size_t n) {
    if (std::fwrite(bytes, 1, n, vb.stream) != n) errFatal(codeDiskWrite, vb.name.c_str());
}

void vbWriteToken(uint8_t tok, uint8_t flags, uint32_t value) {
    // Substituted intermediates can make the equations of a block grow with
    // the square of the source (a chain t0 = t1 & a; t1 = t2 & a; ...). Far
    // beyond what a device's fuse map can ever take, the pass stops.
    if (++vb.blockTokens > tokenLimit) {
        const std::string text = "equations of block " + vb.blockName + ": more than " +
                                 std::to_string(tokenLimit) + " tokens";
        errFatal(codeOutOfMemory, text.c_str());
    }
    uint8_t rec[vbTokenSize];
    vbEncodeToken(TokenRecord{tok, flags, value}, rec);
    writeBytes(rec, sizeof rec);
}

void writeRecord(const SymbolRecord& r) {
    uint8_t rec[vbSymbolSize];
    vbEncodeSymbol(r, rec);
    writeBytes(rec, sizeof rec);
}

const TokenNode* headerItem(const SymbolTable* block, int code) {
    if (!block->header) return nullptr;
    for (const TokenNode* t = block->header->first; t; t = t->next)
        if (t->tok == code) return t;
    return nullptr;
}

PassFileHeader blockHeader(const SymbolTable* block, uint16_t nsym) {
    PassFileHeader h;
    h.magic = vbMagic;
    h.nsym = nsym;
    const int highest = std::max(vb.options.highestMinLevel, vb.options.defaultMinLevel);
    h.fmt[0] = highest < 2 ? ':' : '.';
    if (block->format) std::strncpy(h.fmt + 1, block->format, 14);
    if (block->name) std::strncpy(h.design, block->name, 28);
    const SymDeviceLookups* dev = symDeviceLookups();
    if (dev && dev->dirEntry) {
        char part[17] = {};
        if (dev->dirEntry(block->device, part, &h.libFlags, &h.libSize, &h.libOffset))
            std::memcpy(h.part, part, strnlen(part, 16));  // the field's last byte stays 0
    }
    std::vector<std::string> texts = vbHeaderTexts(block, nullptr);
    size_t len = 0;
    for (const std::string& t : texts) len += t.size() + 1;
    h.textlen = static_cast<uint16_t>(len);
    return h;
}

void writeHeader(const PassFileHeader& h) {
    uint8_t rec[vbHeaderSize];
    vbEncodeHeader(h, rec);
    writeBytes(rec, sizeof rec);
}

// Field and group members become symbol tokens (inserted quietly when
// missing, with the extension their marker gives).
void resolveMembers(SymbolTable* block) {
    for (SymbolNode* s : symEntries(block)) {
        if ((s->type != symField && s->type != symGroup) || !s->expr) continue;
        for (TokenNode* t = s->expr->first; t; t = t->next) {
            if ((t->tok != tcIdent && t->tok != tcIndexed) || (t->flags & tokSym)) continue;
            const char* ext = t->next && t->next->tok == tcExtMarker ? t->next->value.text : nullptr;
            t->value.sym = symInsert(t->value.text, ext, true, block);
            t->flags |= tokSym;
        }
    }
}

bool minLevelOneExtension(const char* ext) {
    static const char* const exts[] = {"oe", "oemux", "ck", "ckmux", "ar", "ap", "sr", "sp", "iockmux"};
    for (const char* e : exts)
        if (std::strcmp(ext, e) == 0) return true;
    return false;
}

void vbWriteSymbol(SymbolNode& s) {
    if (s.type != symField && s.type != symGroup) {
        if (s.expr && !(s.flags & symLhsv)) {
            errReportSymbol(codeAssignedNotMarked, s.name, symExt(&s));
            s.flags |= symLhsv;
        }
        if (!(s.flags & symMinGiven))
            s.flags |= minLevelOneExtension(symExt(&s)) ? 1 : (vb.options.defaultMinLevel & symMinLevel);
    }
    SymbolRecord r;
    r.name = s.name ? s.name : "";
    r.ext = symExt(&s);
    r.pin = s.pin;
    r.type = s.type;
    r.flags = s.flags;
    r.ord = s.ord;
    r.demorg = s.demorg & symDemorgLevel;
    r.ff = static_cast<uint8_t>(s.ff & 0xFF);
    r.declLine = s.declLine <= 0xFFFF ? static_cast<uint16_t>(s.declLine) : 0;
    writeRecord(r);
}

// The value a token carries into VB: a number its pair's value (the
// constants of equations hold 0 or 1; a number member of a field or group
// is its lowest bit, as it gives in an equation), the rest is not read.
uint32_t tokenValue(const TokenNode* t, bool inList) {
    if (t->flags & tokNum) {
        const uint32_t v = t->value.num ? t->value.num->value : 0;
        return inList ? v & 1 : v;
    }
    if (t->tok == tcLineNumber) return static_cast<uint32_t>(t->value.word);
    return 0;
}

bool emptyExpression(const SymbolNode& s) { return s.expr && !s.expr->first; }

// A symbol's name and extension as the record holds them; *cut when
// either did not fit.
struct WrittenName {
    std::string name, ext;
    bool cut;
    std::string key() const { return name + '\0' + ext; }
    std::string shown() const { return ext.empty() ? name : name + "." + ext; }
};
WrittenName writtenName(const SymbolNode& s) {
    const std::string name = s.name ? s.name : "";
    const std::string ext = symExt(&s);
    return {name.substr(0, nameWidth), ext.substr(0, extWidth), name.size() > nameWidth || ext.size() > extWidth};
}

std::string fullName(const SymbolNode& s) {
    const std::string name = s.name ? s.name : "";
    return symHasExt(&s) ? name + "." + symExt(&s) : name;
}

// Names cut to fit their records: one that then equals another symbol of
// the block is an error naming both (pass B would take them for one); one
// that stays unique is written cut, with a warning naming what is written.
void checkCutNames() {
    const size_t n = vb.array.entries.size();
    std::unordered_map<std::string, size_t> byName;
    std::vector<char> collided(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const SymbolNode& s = vb.array.entries[i];
        const WrittenName written = writtenName(s);
        auto [it, added] = byName.emplace(written.key(), i);
        if (added) continue;
        const std::string a = fullName(vb.array.entries[it->second]), b = fullName(s);
        if (a == b) continue;  // entries the writer added for one symbol
        collided[i] = collided[it->second] = 1;
        const std::string text = a + " and " + b + " (both written as " + written.shown() + ")";
        errReport(codeAlreadyDeclared, text.c_str());
    }
    for (size_t i = 0; i < n; ++i) {
        const WrittenName written = writtenName(vb.array.entries[i]);
        if (!written.cut || collided[i]) continue;
        const std::string text = ":  " + fullName(vb.array.entries[i]) + " written as " + written.shown();
        errWarn(codeNameTooLong, text.c_str());
    }
}

// One expression with its intermediates substituted. Iterative, so that a
// long chain of intermediates cannot exhaust the stack.
void vbWriteExpression(int parentType, int entry) {
    struct Frame {
        const TokenNode* next;
        int substituted;  // the intermediate this frame expands; -1 for the entry itself
    };
    const SymbolNode& top = vb.array.entries[entry];
    std::vector<Frame> stack{{top.expr ? top.expr->first : nullptr, -1}};
    const bool inList = parentType == symField || parentType == symGroup;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.next) {
            if (f.substituted >= 0) {
                vb.inProgress[f.substituted] = 0;
                vbWriteToken(vbTokClose, 0, 0);
            }
            stack.pop_back();
            continue;
        }
        const TokenNode* t = f.next;
        f.next = t->next;
        if (t->tok == tcExtMarker) continue;  // part of the variable before it
        if (t->tok != tcIdent && t->tok != tcIndexed) {
            vbWriteToken(t->tok, t->flags, tokenValue(t, inList));
            continue;
        }
        if (!(t->flags & tokSym)) errFatal(codeNoSymbolFlag, tokText(t));
        const int j = vb.array.find(t->value.sym);
        if (j < 0) errFatal(codeTokenUnresolved, t->value.sym ? t->value.sym->name : nullptr);
        const SymbolNode& v = vb.array.entries[j];
        const uint8_t pol = t->flags & tokPol;
        switch (v.type) {
        case symPin: case symPinExt: case symNode: case symNodeExt:
            vbWriteToken(vbTokVariable, vbFlagSym | pol, v.ord);
            break;
        case symIntermediate:
            if (inList) {
                vbWriteToken(vbTokVariable, vbFlagSym | pol, v.ord);
                break;
            }
            if (vb.inProgress[j]) errFatal(codeSelfDependent, v.name);
            vbWriteToken(vbTokOpen, ((v.flags & symLpol) != 0) != (pol != 0) ? vbFlagPol : 0, 0);
            if (!v.expr || !v.expr->first) {
                // An empty expression is reported once, with its own equation.
                if (!v.expr) errReport(codeNoExpression, v.name);
                vbWriteToken(vbTokClose, 0, 0);
                break;
            }
            vb.inProgress[j] = 1;
            stack.push_back({v.expr->first, j});  // f is not used after this
            break;
        default:
            errReportSymbol(codeBadVariableType, v.name, symExt(&v));
            break;
        }
    }
}

void vbWriteEquation(int entry) {
    const SymbolNode& s = vb.array.entries[entry];
    vbWriteToken(vbTokVariable, vbFlagTarget, s.ord);
    // Pass B names this line in its messages about the equation.
    if (s.line != 0) vbWriteToken(vbTokLine, 0, s.line);
    if (s.ff != 0 && s.ff != 5) {
        RegConvOutput out{vbWriteToken, [&](int e) { vbWriteExpression(s.type, e); }};
        regConvEquation(vb.array, entry, out);
    } else {
        vbWriteToken(vbTokOpen, 0, 0);
        vbWriteExpression(s.type, entry);
        vbWriteToken(vbTokClose, 0, 0);
    }
    vbWriteToken(vbTokPend, 0, 0);
}

std::string lowerCase(const char* name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

void collectDeclaredNames() {
    vb.declaredByCase.clear();
    for (const SymbolNode& d : vb.array.entries) {
        if (d.type != symPin && d.type != symNode && d.type != symField && d.type != symGroup) continue;
        std::vector<const char*>& names = vb.declaredByCase[lowerCase(d.name)];
        if (std::none_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, d.name) == 0; }))
            names.push_back(d.name);
    }
}

// An intermediate that no right side reads: its equation reaches no pin
// or node, and pass B would drop it unseen. Names are case-sensitive, so
// every declared name that differs from it only in case is named too. The
// output shows the first few of a block; the listing holds every one.
void warnUnreached(const SymbolNode& s) {
    if (s.type != symIntermediate || (s.flags & symRhsv) || s.name[0] == '.') return;
    std::string text = s.name;
    if (*symExt(&s)) text += std::string(".") + symExt(&s);
    const auto found = vb.declaredByCase.find(lowerCase(s.name));
    if (found != vb.declaredByCase.end()) {
        const char* sep = " (declared: ";
        for (const char* name : found->second) {
            if (std::strcmp(name, s.name) == 0) continue;
            text += std::string(sep) + name;
            sep = ", ";
        }
        if (*sep == ',') text += ")";
    }
    if (++vb.unreached <= unreachedShown)
        errWarn(codeReachesNothing, text.c_str());
    else
        errWarnListingOnly(codeReachesNothing, text.c_str());
}

// After the block's equations: how many warnings 52 the output left out.
void countUnreachedLeftOut() {
    if (vb.unreached <= unreachedShown) return;
    const std::string text = std::to_string(vb.unreached - unreachedShown) +
                             (errListing() ? " more, each named in the listing" : " more, each named in the listing of option l");
    errWarnOutputOnly(codeReachesNothing, text.c_str());
}

// Writes one block; returns its symbol-record count for the header.
uint16_t vbWriteBlock(SymbolTable* block) {
    if (!block->device) errFatal(codeNoDevice, block->name);
    vb.blockName = block->name ? block->name : "";
    vb.blockTokens = 0;
    resolveMembers(block);
    const int twins = symApplyDemorgan(block, vb.options.defaultDemorgan);
    writeHeader(blockHeader(block, static_cast<uint16_t>(block->count + twins + 3)));
    bool missing = false;
    for (const std::string& t : vbHeaderTexts(block, &missing)) writeBytes(reinterpret_cast<const uint8_t*>(t.c_str()), t.size() + 1);
    if (missing) errWarn(22, nullptr);

    SymbolRecord pseudo;
    pseudo.type = symPseudo0;
    pseudo.ord = 0;
    writeRecord(pseudo);
    pseudo.type = symPseudo1;
    pseudo.ord = 1;
    writeRecord(pseudo);

    symExport(block, &vb.array);
    regConvCodes(block, &vb.array);
    symAddConversionEntries(&vb.array);
    // nsym and the ordinals are 16 bits: a block with more records cannot
    // be written without naming the wrong symbols.
    if (vb.array.entries.size() + 3 > recordLimit) {
        const std::string text = "symbol table of block " + std::string(block->name ? block->name : "") +
                                 ": more than " + std::to_string(recordLimit - 3) + " symbols";
        errReport(codeOutOfMemory, text.c_str());
        return 0;
    }
    checkCutNames();

    // Inputs the conversion replaced become intermediates named with a '.'.
    for (size_t i = 0; i < vb.array.entries.size(); ++i) {
        SymbolNode& s = vb.array.entries[i];
        if ((s.ff >> 8) != 0 && (s.ff & 0xFF) == 0) {
            vb.array.names.push_back(std::string(".") + s.name);
            s.name = vb.array.names.back().c_str();
            s.type = symIntermediate;
        }
        vbWriteSymbol(s);
    }
    SymbolRecord end;
    end.type = symEndRecord;
    end.ord = 1;
    writeRecord(end);

    vb.inProgress.assign(vb.array.entries.size(), 0);
    collectDeclaredNames();
    vb.unreached = 0;
    for (size_t i = 0; i < vb.array.entries.size(); ++i) {
        const SymbolNode& s = vb.array.entries[i];
        if (s.type == symFunction || !s.expr) continue;
        // "x;" or an intermediate without a term: as if it had no expression
        // (twins and conversion entries share the expression of their origin).
        if (emptyExpression(s) && s.type != symField && s.type != symGroup) {
            if (vb.array.origin[i]) errReport(codeNoExpression, s.name);
            continue;
        }
        if (vb.array.origin[i]) warnUnreached(s);
        vbWriteEquation(int(i));
    }
    countUnreachedLeftOut();
    return static_cast<uint16_t>(vb.array.entries.size() + 3);
}

}  // namespace

void vbReset() { vb = VbState{}; }

std::vector<std::string> vbHeaderTexts(const SymbolTable* block, bool* missing) {
    std::vector<std::string> out;
    bool lacking = false;
    auto text = [&](const TokenNode* t) { return std::string(t && t->value.text ? t->value.text : ""); };
    auto required = [&](int code) {
        if (const TokenNode* t = headerItem(block, code)) {
            out.push_back(text(t));
        } else {
            out.push_back(missingItem);
            lacking = true;
        }
    };
    auto optional = [&](int code) {
        if (const TokenNode* t = headerItem(block, code)) out.push_back(text(t));
    };
    // An item and its alternative: the alternative only when the item is absent.
    auto alternative = [&](int item, int alt) {
        if (headerItem(block, item)) optional(alt);
        else required(alt);
    };
    required(tcName);
    required(tcPartno);
    optional(tcRev);
    alternative(tcRev, tcRevision);
    required(tcDate);
    required(tcDesigner);
    required(tcCompany);
    optional(tcAssembly);
    alternative(tcAssembly, tcAssy);
    optional(tcLoc);
    alternative(tcLoc, tcLocation);
    if (missing) *missing = lacking;
    return out;
}

uint16_t vbHeaderTextLength(const SymbolTable* block) {
    size_t len = 0;
    for (const std::string& t : vbHeaderTexts(block, nullptr)) len += t.size() + 1;
    return static_cast<uint16_t>(len);
}

void vbWritePath(const std::string& path, const VbWriteOptions& options) {
    vb.options = options;
    vb.name = path;
    vb.stream = fileCreateNew(path);
    if (!vb.stream) {
        errReport(codeCouldNotOpen, path.c_str());
        return;
    }
    std::setvbuf(vb.stream, nullptr, _IOFBF, 1 << 16);
    for (SymbolTable* block = symFirstBlock(); block; block = block->next) {
        const long start = std::ftell(vb.stream);
        const uint16_t nsym = vbWriteBlock(block);
        // The header again, now with the final count of symbol records.
        if (std::fseek(vb.stream, start, SEEK_SET) != 0) errFatal(codeDiskWrite, vb.name.c_str());
        writeHeader(blockHeader(block, nsym));
        if (std::fseek(vb.stream, 0, SEEK_END) != 0) errFatal(codeDiskWrite, vb.name.c_str());
        vbWriteToken(block->next ? vbTokXend : vbTokFini, 0, 0);
    }
    if (std::fflush(vb.stream) != 0 || std::ferror(vb.stream)) errFatal(codeDiskWrite, vb.name.c_str());
    fileClose(vb.stream);
    vb.stream = nullptr;
}

void vbWriteFile(char* jobId, const VbWriteOptions& options) {
    vbWritePath(tmpName("VBXXXXXX", jobId), options);
}
