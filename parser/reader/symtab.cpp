// Symbol tables of pass A: blocks, interned texts, insertion and lookup, the
// name order, DeMorgan levels against the device and the sorted export.
#include "symtab.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "errors.h"
#include "library.h"
#include "pass.h"
#include "pools.h"

namespace {

constexpr int codeAlreadyDeclared = 14;
constexpr int codeOutOfMemory = 15;
constexpr int codeLineTooLong = 39;
constexpr int codeFixedPolarity = 48;
constexpr int codeVariable = 81;
constexpr int codeIndexedVariable = 83;

// The lookups in the device library reader's context of a block.
const char* libPartName(const LibraryContext* c) { return c && c->hasEntry ? c->entry.part.c_str() : nullptr; }

bool libDirEntry(const LibraryContext* c, char part[17], uint8_t* flags, uint32_t* size, uint32_t* offset) {
    if (!c || !c->hasEntry) return false;
    std::snprintf(part, 17, "%s", c->entry.part.c_str());
    *flags = c->entry.flags;
    *size = c->entry.size;
    *offset = c->entry.offset;
    return true;
}

int libCode(const LibraryContext* c, const char* ext) {
    std::string name = ext ? ext : "";
    return libExtensionCodeIn(c, name.data());
}

// The index a cell search answers may stand for no cell (pin 0, mode 1):
// such a cell has no programmable polarity.
int libCellPolarity(const LibraryContext* c, int cell) {
    if (!c || cell < 0 || size_t(cell) >= c->device.cells.size()) return 0;
    return c->device.cells[size_t(cell)].pol;
}

const SymDeviceLookups libraryLookups = {libPartName, libDirEntry, libCode, libFindCellIn, libCellPolarity,
                                         libHasRegisterTypeIn};

struct SymState {
    SymbolTable* first = nullptr;
    SymbolTable* last = nullptr;
    int blocks = 0;
    int symbols = 0;
    // The interned texts, and each block's first entries by name: hashed
    // maps, so that a lookup costs the same however many names there are
    // (names such as t0 .. t9999 fill only a few of the 97 buckets).
    std::unordered_map<std::string_view, const char*> interned;
    std::unordered_map<const SymbolTable*, std::unordered_map<std::string_view, SymbolNode*>> roots;
    const SymDeviceLookups* device = &libraryLookups;
};
SymState sym;

const char* const emptyText = "";

bool modeFlagSet() {
    const char* flag = passArg(argModeFlag);
    return flag && std::strcmp(flag, "1") == 0;
}

// The digits at the end of a name (cut at "$demorg"): [start, end) in name.
void indexDigits(const char* name, size_t* start, size_t* end) {
    const char* cut = std::strstr(name, symTwinSuffix);
    size_t e = cut ? size_t(cut - name) : std::strlen(name);
    size_t s = e;
    while (s > 0 && std::isdigit(static_cast<unsigned char>(name[s - 1]))) --s;
    *start = s;
    *end = e;
}

int byteCompare(const char* a, size_t na, const char* b, size_t nb) {
    size_t n = std::min(na, nb);
    int c = n ? std::memcmp(a, b, n) : 0;  // memcmp compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// Decimal digit strings by value, without limit on their length.
int digitCompare(const char* a, size_t na, const char* b, size_t nb) {
    while (na > 1 && *a == '0') { ++a; --na; }
    while (nb > 1 && *b == '0') { ++b; --nb; }
    if (na != nb) return na < nb ? -1 : 1;
    return byteCompare(a, na, b, nb);
}

int extensionRank(const char* ext) {
    size_t n = std::strlen(ext);
    return n == 0 ? 0 : n == 1 ? 1 : 2;
}

void extensionTreeInOrder(SymbolNode* node, std::vector<SymbolNode*>* out) {
    // Iterative: a long chain of extensions must not exhaust the stack.
    std::vector<SymbolNode*> stack;
    while (node || !stack.empty()) {
        while (node) {
            stack.push_back(node);
            node = node->left;
        }
        node = stack.back();
        stack.pop_back();
        out->push_back(node);
        node = node->right;
    }
}

bool isRegisterTypeExtension(const char* ext) {
    static const char* const kinds[] = {"", "d", "l", "j", "k", "s", "r", "t", "t1", "t2"};
    for (const char* k : kinds)
        if (std::strcmp(ext, k) == 0) return true;
    return false;
}

}  // namespace

void symReset() {
    for (SymbolTable* t = sym.first; t;) {
        SymbolTable* next = t->next;
        std::free(t);
        t = next;
    }
    sym.interned.clear();
    sym.roots.clear();
    sym.first = sym.last = nullptr;
    sym.blocks = sym.symbols = 0;
    sym.device = &libraryLookups;
}

int symHash(const char* text) {
    int sum = 0;
    for (const char* p = text; *p; ++p) sum += static_cast<signed char>(*p);
    int r = sum % symBuckets;
    return r < 0 ? r + symBuckets : r;
}

const char* strIntern(const char* text) {
    if (!text || !*text) return nullptr;
    size_t n = std::strlen(text);
    if (n >= size_t(strInternLimit)) errFatal(codeLineTooLong, nullptr);
    auto found = sym.interned.find(std::string_view(text, n));
    if (found != sym.interned.end()) return found->second;
    char* copy = static_cast<char*>(strSpaceAlloc(n + 1));
    std::memcpy(copy, text, n + 1);
    sym.interned.emplace(std::string_view(copy, n), copy);
    return copy;
}

void strLowerCopy(char* dst, const char* src) {
    for (; *src; ++src, ++dst) *dst = static_cast<char>(std::tolower(static_cast<unsigned char>(*src)));
    *dst = '\0';
}

long symIndexOf(const char* name) {
    size_t s, e;
    indexDigits(name, &s, &e);
    if (s == e) return -1;
    long value = 0;
    for (size_t i = s; i < e; ++i) {
        value = value * 10 + (name[i] - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;  // saturated: no overflow on long digit runs
    }
    return value;
}

std::string symBaseName(const char* name) {
    size_t s, e;
    indexDigits(name, &s, &e);
    return std::string(name, s);
}

// Two names with an index compare by base, index and length; others byte by
// byte. To keep this a total order (a sort needs one), an indexed name sorts
// as its base followed by a mark below every character: so the names of one
// base with their indexes stay together, ahead of longer names that begin
// with that base, and a name without index compares with them byte-wise up
// to the end of the base.
int symCompareNames(const char* a, const char* b) {
    size_t as, ae, bs, be;
    indexDigits(a, &as, &ae);
    indexDigits(b, &bs, &be);
    const bool ai = as != ae, bi = bs != be;
    if (!ai && !bi) return byteCompare(a, std::strlen(a), b, std::strlen(b));
    // The comparable prefixes: the base of an indexed name, a plain name whole.
    size_t na = ai ? as : std::strlen(a), nb = bi ? bs : std::strlen(b);
    size_t n = std::min(na, nb);
    int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (ai && bi) {
        if (na != nb) return na < nb ? -1 : 1;
        c = digitCompare(a + as, ae - as, b + bs, be - bs);
        if (c != 0) return c;
        size_t la = std::strlen(a), lb = std::strlen(b);
        if (la != lb) return la < lb ? -1 : 1;
        return byteCompare(a, la, b, lb);
    }
    // One indexed name, one plain name, equal up to n: the plain name sorts
    // first when it ends there, else the indexed name's mark comes first.
    const size_t plainLength = ai ? nb : na;
    const int indexedSign = plainLength == n ? 1 : -1;  // the indexed name against the plain one
    return ai ? indexedSign : -indexedSign;
}

int symCompareEntries(const SymbolNode* a, const SymbolNode* b) {
    int c = symCompareNames(a->name ? a->name : "", b->name ? b->name : "");
    if (c != 0) return c;
    const char* ea = symExt(a);
    const char* eb = symExt(b);
    int ra = extensionRank(ea), rb = extensionRank(eb);
    if (ra != rb) return ra < rb ? -1 : 1;
    return byteCompare(ea, std::strlen(ea), eb, std::strlen(eb));
}

int symTruncate(char* text, int n) {
    int len = int(std::strlen(text));
    if (len > n) text[n > 0 ? n - 1 : 0] = '\0';
    return len;
}

SymbolTable* symNewBlock(const char* name) {
    auto* t = static_cast<SymbolTable*>(std::calloc(1, sizeof(SymbolTable)));
    if (!t) errFatal(codeOutOfMemory, "symbol table");
    t->name = name;
    t->index = static_cast<uint16_t>(sym.blocks++);
    if (sym.last)
        sym.last->next = t;
    else
        sym.first = t;
    sym.last = t;
    return t;
}

SymbolTable* symFirstBlock() { return sym.first; }
SymbolTable* symCurrentBlock() { return sym.last; }
int symBlockCount() { return sym.blocks; }
int symSymbolCount() { return sym.symbols; }

SymbolTable* symFindBlock(const char* internedName) {
    for (SymbolTable* t = sym.first; t; t = t->next)
        if (t->name == internedName) return t;
    return nullptr;
}

SymbolTable* symFindBlockByDevice(const char* deviceName) {
    if (!sym.device || !sym.device->partName || !deviceName) return nullptr;
    for (SymbolTable* t = sym.first; t; t = t->next) {
        if (!t->device) continue;
        const char* part = sym.device->partName(t->device);
        if (part && symCompareNames(part, deviceName) == 0) return t;
    }
    return nullptr;
}

namespace {

SymbolNode* findRoot(const char* name, const SymbolTable* table) {
    auto t = sym.roots.find(table);
    if (t == sym.roots.end()) return nullptr;
    auto e = t->second.find(name);
    return e == t->second.end() ? nullptr : e->second;
}

std::string lowered(const char* ext) {
    std::string s = ext ? ext : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

SymbolNode* symLookup(const char* name, const char* ext, SymbolTable* table) {
    if (!name || !table) return nullptr;
    std::string e = lowered(ext);
    for (SymbolNode* n = findRoot(name, table); n;) {
        int c = std::strcmp(e.c_str(), symExt(n));
        if (c == 0) return n;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

SymbolNode* symLookupTyped(const char* name, const char* ext, int type, SymbolTable* table) {
    SymbolNode* s = symLookup(name, ext, table);
    return s && s->type == type ? s : nullptr;
}

SymbolNode* symInsert(const char* name, const char* ext, bool quiet, SymbolTable* table) {
    std::string e = lowered(ext);
    const char* extText = e.empty() ? emptyText : strIntern(e.c_str());
    const char* nameText = strIntern(name);
    if (!nameText) nameText = emptyText;
    SymbolNode* root = findRoot(nameText, table);
    SymbolNode** slot = nullptr;
    for (SymbolNode* n = root; n;) {
        int c = std::strcmp(extText, symExt(n));
        if (c == 0) {
            if (!quiet) errQueueSymbol(codeAlreadyDeclared, n->name, symExt(n));
            return n;
        }
        slot = c < 0 ? &n->left : &n->right;
        n = *slot;
    }
    SymbolNode* s = symAllocEntry();
    s->name = nameText;
    s->ext = extText;
    s->type = symIntermediate;
    if (root) {
        *slot = s;
        s->pin = root->pin;
        if (root->type == symPin || root->type == symPinExt) s->type = symPinExt;
        if (root->type == symNode || root->type == symNodeExt) s->type = symNodeExt;
        s->flags |= root->flags & symDpol;
    } else {
        SymbolNode*& bucket = table->buckets[symHash(nameText)];
        s->next = bucket;
        bucket = s;
        sym.roots[table].emplace(nameText, s);
    }
    ++table->count;
    ++sym.symbols;
    return s;
}

std::vector<SymbolNode*> symEntries(const SymbolTable* table) {
    std::vector<SymbolNode*> out;
    if (!table) return out;
    for (int b = 0; b < symBuckets; ++b)
        for (SymbolNode* root = table->buckets[b]; root; root = root->next) extensionTreeInOrder(root, &out);
    return out;
}

TokenList* varRangeNames(const char* base, long start, long end, int code, uint8_t flags) {
    TokenList* list = tokListNew();
    const long step = end >= start ? 1 : -1;
    for (long i = start; i != end;) {
        i += step;
        std::string name = std::string(base ? base : "") + std::to_string(i);
        if (name.size() > 32) name.resize(32);
        TokenNode* t = tokNew();
        t->tok = static_cast<uint8_t>(code);
        t->flags = flags;
        t->value.text = strIntern(name.c_str());
        tokListAppend(t, list);
    }
    return list;
}

void symSetDeviceLookups(const SymDeviceLookups* lookups) { sym.device = lookups ? lookups : &libraryLookups; }
const SymDeviceLookups* symDeviceLookups() { return sym.device; }

int symApplyDemorgan(SymbolTable* table, int defaultLevel) {
    int twins = 0;
    const SymDeviceLookups* dev = sym.device;
    for (SymbolNode* s : symEntries(table)) {
        if (s->expr && s->type != symField && s->type != symIntermediate && s->type != symFunction &&
            s->type != symGroup) {
            const char* ext = symExt(s);
            int code = dev && dev->extensionCode ? dev->extensionCode(table->device, ext) : -1;
            int cell = dev && dev->findCell ? dev->findCell(table->device, s->pin, code) : -1;
            const bool registerType = isRegisterTypeExtension(ext);
            if (cell < 0) {
                s->demorg = 0;
            } else {
                int pol = dev->cellPolarity ? dev->cellPolarity(table->device, cell) : 0;
                const bool programmable = pol == 3 || pol == 6 || pol == 7;
                if (!programmable && !modeFlagSet()) {
                    if (registerType && (defaultLevel > 0 || (s->demorg & symDemorgLevel) > 0))
                        errWarn(codeFixedPolarity, s->name);
                    s->demorg = 0;
                } else if (registerType) {
                    // A statement's level 1 or 2 and the other as the default
                    // would make 3, which is no level: the statement's stands.
                    if (((s->demorg | defaultLevel) & symDemorgLevel) <= 2)
                        s->demorg = static_cast<uint8_t>(s->demorg | defaultLevel);
                } else {
                    s->demorg = 0;
                }
            }
        }
        if ((s->demorg & symDemorgLevel) == 2) ++twins;
    }
    return twins;
}

void SymExport::add(const SymbolNode& copy, SymbolNode* from) {
    entries.push_back(copy);
    SymbolNode& e = entries.back();
    e.left = e.right = e.next = nullptr;
    origin.push_back(from);
}

void SymExport::addNamed(const SymbolNode& copy, const std::string& name) {
    names.push_back(name);
    add(copy, nullptr);
    entries.back().name = names.back().c_str();
}

int SymExport::find(const SymbolNode* tableEntry) const {
    auto it = position.find(tableEntry);
    return it == position.end() ? -1 : it->second;
}

void SymExport::sortAndNumber() {
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable: entries that compare equal keep the order they were added in.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return symCompareEntries(&entries[a], &entries[b]) < 0; });
    std::vector<SymbolNode> sorted;
    std::vector<SymbolNode*> from;
    sorted.reserve(entries.size());
    from.reserve(entries.size());
    for (size_t i : order) {
        sorted.push_back(entries[i]);
        from.push_back(origin[i]);
    }
    entries.swap(sorted);
    origin.swap(from);
    position.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].ord = static_cast<uint16_t>(i + 2);
        if (origin[i]) {
            position.emplace(origin[i], int(i));  // the copy itself, not a twin
            origin[i]->ord = entries[i].ord;
        }
    }
}

void symExport(SymbolTable* table, SymExport* out) {
    *out = SymExport{};
    for (SymbolNode* s : symEntries(table)) out->add(*s, s);
    const size_t copies = out->entries.size();
    for (size_t i = 0; i < copies; ++i) {
        SymbolNode& e = out->entries[i];
        if ((e.demorg & symDemorgLevel) != 2) continue;
        SymbolNode twin = e;
        twin.demorg = 130;
        e.demorg = 128;
        out->addNamed(twin, std::string(e.name) + symTwinSuffix);
    }
    out->sortAndNumber();
}

void symExportSorted(SymbolTable* table, SymExport* array) { array->sortAndNumber(); }
