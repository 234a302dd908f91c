// The PLA record and its rows as text: the row parser that fills F, D and R
// from the characters of a row, the cube printer that writes them back, and
// the derivation of the cover that the PLA's type leaves open.
#include "pla.h"

#include <cstring>

#include "complement.h"
#include "errors.h"
#include "memnodes.h"

namespace {

// Three texts of up to two characters a part (a part and a blank per
// variable of one part), for the longest structure of 32 * 1023 parts.
constexpr size_t cubeTextSize = 2 * 32 * 1023 + 2;
char cubeTexts[3][cubeTextSize];

const char* printInto(char* buffer, CubeC c) {
    const std::string s = cubePrint(c);
    // A text longer than a buffer is cut to cubeTextSize - 1 characters so the terminating '\0'
    // fits.
    const size_t n = s.size() < cubeTextSize ? s.size() : cubeTextSize - 1;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return buffer;
}

// The next character that takes a position: blanks, tabs and '|' are skipped.
char nextChar(const char*& p) {
    while (*p == ' ' || *p == '\t' || *p == '|') ++p;
    // At the end of the text '\0' is returned without advancing, so every later call returns it
    // too; rowParse's switches send it to fatal 1020 rather than the '\n' cases.
    return *p ? *p++ : '\0';
}

}  // namespace

Pla* plaNew(int type) {
    // The zero-filled block is then assigned Pla{}, so the struct's defaults (name "temp", type
    // F|D) apply before type overrides it.
    Pla* pla = static_cast<Pla*>(memAlloc(sizeof(Pla), "allocating PLA structure"));
    *pla = Pla{};
    pla->plaType = type;
    return pla;
}

void plaFree(Pla* pla) {
    // A null PLA is accepted and does nothing.
    if (!pla) return;
    coverFree(pla->F);
    coverFree(pla->D);
    coverFree(pla->R);
    memFree(pla);
}

void plaCreateCovers(Pla* pla, int capacity) {
    if (!pla->F) pla->F = coverNew(capacity, cubeInfo.size);
    if (!pla->D) pla->D = coverNew(capacity, cubeInfo.size);
    if (!pla->R) pla->R = coverNew(capacity, cubeInfo.size);
}

void rowParse(Pla* pla, const char* text) {
    const CubeInfo& ci = cubeInfo;
    const char* p = text ? text : "";
    Cube cf = cubeNew();
    for (int k = 0; k < ci.numBinary; ++k) {
        switch (nextChar(p)) {
        // Input k owns parts 2k (value 0) and 2k + 1 (value 1); '-' or '2' sets both.
        case '-': case '2': setInsert(cf, 2 * k); setInsert(cf, 2 * k + 1); break;
        case '0': setInsert(cf, 2 * k); break;
        case '1': setInsert(cf, 2 * k + 1); break;
        case '\n': errFatal(1017, "");
        default: errFatal(1020, "");
        }
    }
    const int out = cubeOutputVar();
    for (int v = ci.numBinary; v < out; ++v) {
        // A part size still negative, as before plaDeriveCovers turns it positive, is fatal 1003
        // here.
        if (ci.partSize[v] < 0) errFatal(1003, "");
        for (int i = ci.firstPart[v]; i <= ci.lastPart[v]; ++i) {
            switch (nextChar(p)) {
            case '0': break;
            case '1': setInsert(cf, i); break;
            case '\n': errFatal(1018, "");
            default: errFatal(1020, "");
            }
        }
    }
    // Without an output variable the parsed cube is dropped and no cover changes.
    if (out < 0) {
        setFree(cf);
        return;
    }
    // cd and cr start as copies of the input parts. Each output character sets its part in only
    // one of the three cubes, and only when plaType has that cover's bit. With type F|D, output
    // text "1-0" sets output 0 in cf and output 1 in cd, and the '0' is dropped.
    Cube cd = setSave(cf), cr = setSave(cf);
    bool toF = false, toD = false, toR = false;
    for (int i = ci.firstPart[out]; i <= ci.lastPart[out]; ++i) {
        switch (nextChar(p)) {
        case '-': case '2':
            if (pla->plaType & plaTypeD) { setInsert(cd, i); toD = true; }
            break;
        case '0': case '3':
            if (pla->plaType & plaTypeR) { setInsert(cr, i); toR = true; }
            break;
        case '1': case '4':
            if (pla->plaType & plaTypeF) { setInsert(cf, i); toF = true; }
            break;
        case '~': break;
        case '\n': errFatal(1019, "");
        default: errFatal(1020, "");
        }
    }
    // A cube joins its cover only when some output part was set in it; coverAddCube's result
    // replaces the cover pointer.
    plaCreateCovers(pla, 10);
    if (toF) pla->F = coverAddCube(pla->F, cf);
    if (toD) pla->D = coverAddCube(pla->D, cd);
    if (toR) pla->R = coverAddCube(pla->R, cr);
    setFree(cf);
    setFree(cd);
    setFree(cr);
}

std::string cubePrint(CubeC c, const char* pair) {
    const CubeInfo& ci = cubeInfo;
    std::string s;
    s.reserve(size_t(ci.numBinary + ci.size) + 4);
    for (int k = 0; k < ci.numBinary; ++k) {
        const bool zero = setHasPart(c, 2 * k), one = setHasPart(c, 2 * k + 1);
        // '?' marks an input with neither part, an empty cube in that variable.
        s += zero && one ? '-' : one ? '1' : zero ? '0' : '?';
    }
    const int out = cubeOutputVar();
    for (int v = ci.numBinary; v < out; ++v) {
        s += ' ';
        for (int i = ci.firstPart[v]; i <= ci.lastPart[v]; ++i) s += setHasPart(c, i) ? '1' : '0';
    }
    if (out >= 0) {
        s += ' ';
        for (int i = ci.firstPart[out]; i <= ci.lastPart[out]; ++i) s += pair[setHasPart(c, i) ? 1 : 0];
    }
    return s;
}

const char* cubePrint1(CubeC c) { return printInto(cubeTexts[0], c); }
const char* cubePrint2(CubeC c) { return printInto(cubeTexts[1], c); }
const char* cubePrint3(CubeC c) { return printInto(cubeTexts[2], c); }

void plaDeriveCovers(Pla* pla) {
    CubeInfo& ci = cubeInfo;
    for (int v = 0; v < ci.numVars; ++v)
        if (ci.partSize[v] < 0) ci.partSize[v] = -ci.partSize[v];
    if (!pla->F) errFatal(1007, "");
    plaCreateCovers(pla, 10);
    // Types 2 and 7 fall to default and derive nothing; plaCreateCovers just above makes sure each
    // cover freed below exists.
    switch (pla->plaType) {
    case plaTypeF:
    case plaTypeF | plaTypeD:
        coverFree(pla->R);
        pla->R = complement(cubeListOf(pla->F, pla->D));
        break;
    case plaTypeF | plaTypeR: {
        // F and R are joined and merged at distance 1 on the output variable before complementing,
        // so D becomes what neither covers.
        Cover* FR = coverMergeDistance1(coverJoin(pla->F, pla->R), cubeOutputVar());
        coverFree(pla->D);
        pla->D = complement(cubeListOf(FR));
        coverFree(FR);
        break;
    }
    case plaTypeR:
    case plaTypeD | plaTypeR:
        coverFree(pla->F);
        pla->F = complement(cubeListOf(pla->D, pla->R));
        break;
    default:
        break;
    }
}
