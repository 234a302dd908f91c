// Register-type conversion codes on the export of a block, the added second
// inputs, and the formulas each converted input is written with.
#include "regconv.h"

#include <cstring>
#include <sstream>
#include <string>

#include "errors.h"
#include "vbfile.h"

namespace {

constexpr int codeInvalidConversion = 50;
constexpr int codeSymbolTableCorrupted = 1050;

struct FormulaRow {
    uint16_t code;
    const char* ext;  // the input's extension after conversion; null: any
    const char* formula;
};

// The formulas, by code, as the selected flip-flop must be driven.
const FormulaRow formulas[] = {
    {0x0102, nullptr, "( ( E ) $ ( Q ) )"},  // D as T
    {0x1B01, nullptr, "( ( E ) $ ( Q ) )"},  // T as D
    {0x0103, "j", "( E )"},                  // D as JK: J
    {0x0103, "k", "!( E )"},                 //          K, the added input
    {0x0104, "s", "( E )"},                  // D as SR: S
    {0x0104, "r", "!( E )"},                 //          R, the added input
    {0x1B03, nullptr, "( E )"},              // T as JK: J and K
    {0x1B04, "s", "( ( E ) & !( Q ) )"},     // T as SR: S
    {0x1B04, "r", "( ( E ) & ( Q ) )"},      //          R, the added input
    {0x0801, nullptr, "( ( S ) # ( !( R ) & ( Q ) ) )"},  // SR as D
    {0x0901, nullptr, "( ( S ) # ( !( R ) & ( Q ) ) )"},
    {0x0802, nullptr, "( ( ( S ) & !Q ) # ( ( R ) & Q ) )"},  // SR as T
    {0x0902, nullptr, "( ( ( S ) & !Q ) # ( ( R ) & Q ) )"},
    {0x0A01, nullptr, "( ( ( J ) & !Q ) # ( ( J ) & !( K ) ) # ( !( K ) & Q ) )"},  // JK as D
    {0x0B01, nullptr, "( ( ( J ) & !Q ) # ( ( J ) & !( K ) ) # ( !( K ) & Q ) )"},
    {0x0A02, nullptr, "( ( ( J ) & ( K ) ) # ( !( J ) & ( K ) & Q ) # ( ( J ) & !( K ) & !Q ) )"},  // JK as T
    {0x0B02, nullptr, "( ( ( J ) & ( K ) ) # ( !( J ) & ( K ) & Q ) # ( ( J ) & !( K ) & !Q ) )"},
};
const char* const plainFormula = "( E )";

bool sameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The symbols a REGISTER_SELECT on `name` converts: that name, and its
// "$demorg" twin. (Comparing only the first characters would also convert
// other signals whose names begin with it, such as q2.d for q.)
bool convertsName(const char* candidate, const char* name) {
    size_t n = std::strlen(name);
    if (std::strncmp(candidate, name, n) != 0) return false;
    return candidate[n] == '\0' || std::strcmp(candidate + n, symTwinSuffix) == 0;
}

// The letter of the input a kind stands for in the formulas.
char kindLetter(int kind) {
    switch (kind) {
    case regKindS: return 'S';
    case regKindR: return 'R';
    case regKindJ: return 'J';
    case regKindK: return 'K';
    default: return 'E';
    }
}

bool twoInputKind(int kind) { return kind == regKindS || kind == regKindR || kind == regKindJ || kind == regKindK; }

int partnerKind(int kind) {
    switch (kind) {
    case regKindS: return regKindR;
    case regKindR: return regKindS;
    case regKindJ: return regKindK;
    case regKindK: return regKindJ;
    default: return 0;
    }
}

}  // namespace

int extRegKind(const char* ext) {
    if (!ext || !ext[0] || ext[1]) return 0;
    switch (ext[0]) {
    case 'd': return regKindD;
    case 't': return regKindT;
    case 'j': return regKindJ;
    case 'k': return regKindK;
    case 'r': return regKindR;
    case 's': return regKindS;
    default: return 0;
    }
}

const char* ffExtensionLetter(int level) {
    switch (level) {
    case 1: return "d";
    case 2: return "t";
    case 3: return "j";
    case 4: return "s";
    case 5: return "d";
    default: return "";
    }
}

uint16_t regConvMakeCode(const char* ext, int level) {
    return static_cast<uint16_t>(extRegKind(ext) * 256 + (level & 0x7F));
}

bool regConvHasTwin(uint16_t code) {
    switch (code) {
    case 0x0103: case 0x0104: case 0x0105: case 0x1B03: case 0x1B04: case 0x1B05: return true;
    default: return false;
    }
}

int regConvFind(const char* name, const char* ext, const SymExport& array) {
    for (size_t i = 0; i < array.entries.size(); ++i) {
        const SymbolNode& e = array.entries[i];
        if (sameText(e.name, name) && sameText(symExt(&e), ext)) return int(i);
    }
    return -1;
}

void regConvApply(int symbol, SymExport* array) {
    const std::string name = array->entries[symbol].name;
    const int level = array->entries[symbol].ff & 0xFF;
    bool first = true;
    bool unsupported = false;
    for (size_t i = 0; i < array->entries.size(); ++i) {
        SymbolNode& x = array->entries[i];
        if (!convertsName(x.name, name.c_str()) || !x.expr) continue;
        const int kind = extRegKind(symExt(&x));
        if (kind == 0) continue;
        // A JK or SR register selected as what it is keeps both its inputs;
        // hiding the second one would lose it.
        const bool sameType = (level == 3 && (kind == regKindJ || kind == regKindK)) ||
                              (level == 4 && (kind == regKindS || kind == regKindR));
        if (sameType) {
            x.ff = static_cast<uint16_t>(kind << 8 | level);
            continue;
        }
        // No formula turns a two-input register into the other two-input
        // type, or into D and T at once.
        if (level >= 3 && twoInputKind(kind)) {
            unsupported = true;
            continue;
        }
        if (!first && level != 5) {
            x.ff = static_cast<uint16_t>(kind << 8);  // replaced: becomes the other input
            continue;
        }
        first = false;
        uint16_t code = static_cast<uint16_t>(kind << 8 | level);
        const char* target = code == 0x0105 ? "d" : code == 0x1B05 ? "t" : ffExtensionLetter(level);
        int y = regConvFind(x.name, target, *array);
        if (y >= 0) {
            x.demorg = array->entries[y].demorg;
            code |= array->entries[y].ff & 0xFF;
        }
        x.ff = code;
        if (code != 0x0105 && code != 0x1B05) x.ext = ffExtensionLetter(level);
    }
    if (unsupported) errWarn(codeInvalidConversion, name.c_str());
}

void regConvCodes(SymbolTable* table, SymExport* array) {
    const SymDeviceLookups* dev = symDeviceLookups();
    for (size_t i = 0; i < array->entries.size(); ++i) {
        SymbolNode& s = array->entries[i];
        if (s.ff == 0 || (s.ff >> 8) != 0) continue;
        const int level = s.ff;
        const bool accepted =
            level == 0 || (dev && dev->hasRegisterType && dev->hasRegisterType(table ? table->device : nullptr, level));
        if (!accepted) {
            // VB is written after the source has been read: no line to queue it on.
            errWarn(codeInvalidConversion, s.name);
            s.ff = 0;
            continue;
        }
        regConvApply(int(i), array);
        if (!symHasExt(&array->entries[i])) array->entries[i].ff = 0;
    }
}

void symAddConversionEntries(SymExport* array) {
    const size_t n = array->entries.size();
    for (size_t i = 0; i < n; ++i) {
        const uint16_t code = array->entries[i].ff;
        if (!regConvHasTwin(code)) continue;
        SymbolNode copy = array->entries[i];
        const char* ext = symExt(&copy);
        if (code == 0x0105) {
            copy.ext = "t";
            copy.ff = 0x0102;
            array->entries[i].ff = 5;
        } else if (code == 0x1B05) {
            copy.ext = "d";
            copy.ff = 0x1B01;
            array->entries[i].ff = 5;
        } else if (std::strcmp(ext, "s") == 0) {
            copy.ext = "r";
        } else if (std::strcmp(ext, "j") == 0) {
            copy.ext = "k";
        }
        array->addNamed(copy, array->entries[i].name);
    }
    array->sortAndNumber();
}

const char* regConvFormula(uint16_t code, const char* ext) {
    for (const FormulaRow& r : formulas)
        if (r.code == code && (!r.ext || sameText(r.ext, ext))) return r.formula;
    return plainFormula;
}

void regConvEquation(const SymExport& array, int x, const RegConvOutput& out) {
    const SymbolNode& s = array.entries[x];
    // The register's output: the plain symbol of the name.
    std::string base = s.name[0] == '.' ? s.name + 1 : s.name;
    const size_t suffix = std::strlen(symTwinSuffix);
    if ((s.demorg & symDemorgLevel) && base.size() > suffix &&
        base.compare(base.size() - suffix, suffix, symTwinSuffix) == 0)
        base.resize(base.size() - suffix);
    int q = -1;
    for (size_t i = 0; i < array.entries.size() && q < 0; ++i) {
        const SymbolNode& e = array.entries[i];
        if (sameText(e.name, base.c_str()) && !symHasExt(&e) && (e.demorg & symDemorgLevel) == 0) q = int(i);
    }
    if (q < 0) errFatal(codeSymbolTableCorrupted, "symbol table corrupted");
    const uint16_t qOrd = array.entries[q].ord;

    // The other input of a two-input type: the hidden entry of the partner's kind.
    const int kind = s.ff >> 8;
    const int pk = partnerKind(kind);
    int partner = -1;
    if (pk) {
        const std::string hidden = std::string(".") + s.name;
        for (size_t i = 0; i < array.entries.size() && partner < 0; ++i)
            if (sameText(array.entries[i].name, hidden.c_str()) && (array.entries[i].ff >> 8) == pk) partner = int(i);
    }
    const char own = kindLetter(kind);
    const char other = kindLetter(pk);

    std::istringstream words(regConvFormula(s.ff, symExt(&s)));
    for (std::string w; words >> w;) {
        if (w == "(") out.token(vbTokOpen, 0, 0);
        else if (w == "!(") out.token(vbTokOpen, vbFlagPol, 0);
        else if (w == ")") out.token(vbTokClose, 0, 0);
        else if (w == "#") out.token(vbTokOr, 0, 0);
        else if (w == "&") out.token(vbTokAnd, 0, 0);
        else if (w == "$") out.token(vbTokXor, 0, 0);
        else if (w == "Q") out.token(vbTokVariable, vbFlagSym, qOrd);
        else if (w == "!Q") out.token(vbTokVariable, vbFlagSym | vbFlagPol, qOrd);
        else if (w == "E" || w[0] == own) out.expression(x);
        else if (w[0] == other && partner >= 0) out.expression(partner);
        else out.token(vbTokNumber, vbFlagNum, 0);  // a missing input is the constant 0
    }
}
