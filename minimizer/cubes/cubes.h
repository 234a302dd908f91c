// Positional cubes, covers and cube lists: the set layer every operator of
// the minimizer works on. A cube is a bit set with one bit per part of each
// variable (two per binary input, one per output column); storage is MemNodes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// A set: word 0 is the header (data word count, flags, 16-bit key), words
// 1 .. n hold the parts; part i is bit (i & 31) of word (i >> 5) + 1.
using Cube = uint32_t*;
using CubeC = const uint32_t*;

constexpr uint32_t setCountMask = 0x3FF;
constexpr uint32_t RELESSEN = 0x400;   // relatively essential (expand: covered others)
constexpr uint32_t COVERED = 0x800;
constexpr uint32_t REDUND = 0x1000;
constexpr uint32_t ACTIVE = 0x2000;
constexpr uint32_t NONESSEN = 0x4000;
constexpr uint32_t PRIME = 0x8000;
constexpr uint32_t setFlagMask = 0xFC00;

// Words of a set of n parts, header included.
inline int setWords(int n) { return n <= 0 ? 2 : ((n - 1) >> 5) + 2; }
inline int setLoop(CubeC a) { return int(a[0] & setCountMask); }
inline bool setHasPart(CubeC a, int i) { return (a[(i >> 5) + 1] >> (i & 31)) & 1u; }
inline void setInsert(Cube a, int i) { a[(i >> 5) + 1] |= 1u << (i & 31); }
inline void setRemove(Cube a, int i) { a[(i >> 5) + 1] &= ~(1u << (i & 31)); }
inline bool testFlag(CubeC a, uint32_t f) { return (a[0] & f) != 0; }
inline void setFlag(Cube a, uint32_t f) { a[0] |= f; }
inline void resetFlag(Cube a, uint32_t f) { a[0] &= ~f; }
inline unsigned getKey(CubeC a) { return a[0] >> 16; }
inline void putKey(Cube a, unsigned key) { a[0] = (a[0] & 0xFFFFu) | ((key & 0xFFFFu) << 16); }

// The variables of one PLA: binary inputs first, then the multiple-valued
// ones (in pass M exactly one, the output variable, one part per column).
struct CubeInfo {
    int numBinary = 0;
    int numVars = 0;
    int size = 0;              // parts of a cube
    int* partSize = nullptr;   // per variable
    int* firstPart = nullptr;
    int* lastPart = nullptr;
    int* firstWord = nullptr;
    int* lastWord = nullptr;
    int* sparse = nullptr;     // 0 binary, 1 multiple-valued
    Cube* varMask = nullptr;   // per variable: exactly its parts
    Cube binaryMask = nullptr;
    Cube mvMask = nullptr;
    int inWord = -1;           // last word of the binary parts, -1 without any
    uint32_t inMask = 0;       // even bits of the binary parts in word inWord
    Cube temp[10] = {};        // scratch cubes 0 .. 9
    Cube fullSet = nullptr;
    Cube emptySet = nullptr;
    // Column-count scratch of the column analysis.
    int* partZeros = nullptr;  // per part
    Cube zeroParts = nullptr;  // the parts with zeros
    int* varZeros = nullptr;   // per variable
    int* partsActive = nullptr;
    int* isUnate = nullptr;
    int varsActive = 0;
    int varsUnate = 0;
    int bestVar = 0;
};
extern CubeInfo cubeInfo;

// Forgets the structure (its blocks go with the MemNodes sweep).
void cubeReset();
// The structure of numBinary binary inputs and one output variable of
// outputSize parts (0: no output variable). No full cube: fatal 1006.
void cubeSetup(int numBinary, int outputSize);
// The structure of numBinary binary inputs followed by multiple-valued
// variables of the given part counts and sparse marks (0 or 1), the output
// variable last. A count below 1 or no full cube: fatal 1006.
void cubeSetupVars(int numBinary, std::span<const int> mvSize, std::span<const int> mvSparse);
// The output variable (the last one), -1 when there is none.
int cubeOutputVar();

// Sets from MemNodes.
Cube setNew(int n);        // empty set of n parts
Cube cubeNew();            // empty cube of cubeInfo.size parts
Cube setSave(CubeC a);     // a copy
void setFree(Cube a);

extern const std::array<uint8_t, 256> bitCountTable;
inline int wordBitCount(uint32_t x) {
    return bitCountTable[x & 0xFF] + bitCountTable[(x >> 8) & 0xFF] + bitCountTable[(x >> 16) & 0xFF] +
           bitCountTable[x >> 24];
}

// Set operations; all but clear, fill and copy run over the data words of
// their source and keep the result's own flags and key. The word loops are
// inline: every operator runs them in its inner loops.
Cube setClear(Cube r, int n);
Cube setFill(Cube r, int n);
inline Cube setCopy(Cube r, CubeC a) {
    for (int w = setLoop(a); w >= 0; --w) r[w] = a[w];
    return r;
}
inline void setHeaderWords(Cube r, int n) { r[0] = (r[0] & ~setCountMask) | uint32_t(n); }
inline Cube setAnd(Cube r, CubeC a, CubeC b) {
    const int n = setLoop(a);
    setHeaderWords(r, n);
    for (int w = 1; w <= n; ++w) r[w] = a[w] & b[w];
    return r;
}
inline Cube setOr(Cube r, CubeC a, CubeC b) {
    const int n = setLoop(a);
    setHeaderWords(r, n);
    for (int w = 1; w <= n; ++w) r[w] = a[w] | b[w];
    return r;
}
// a and not b
inline Cube setDiff(Cube r, CubeC a, CubeC b) {
    const int n = setLoop(a);
    setHeaderWords(r, n);
    for (int w = 1; w <= n; ++w) r[w] = a[w] & ~b[w];
    return r;
}
Cube setXor(Cube r, CubeC a, CubeC b);
inline bool setpEmpty(CubeC a) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w]) return false;
    return true;
}
inline bool setpEqual(CubeC a, CubeC b) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w] != b[w]) return false;
    return true;
}
inline bool setpDisjoint(CubeC a, CubeC b) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w] & b[w]) return false;
    return true;
}
// a is a subset of b.
inline bool setpImplies(CubeC a, CubeC b) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w] & ~b[w]) return false;
    return true;
}
bool setpFull(CubeC a);                  // every part of a cube
inline int setCount(CubeC a) {
    int n = 0;
    for (int w = setLoop(a); w > 0; --w) n += wordBitCount(a[w]);
    return n;
}
int setCommonCount(CubeC a, CubeC b);

// Cube tests and operations over the variables of cubeInfo.
inline bool isFullRow(CubeC p, CubeC cof);  // p | cof is the full cube
inline bool cubesIntersect(CubeC a, CubeC b);
inline int distanceCapped(CubeC a, CubeC b);  // disjoint variables, counting stops at 2
int cubeDistance(CubeC a, CubeC b);
void lowerDisjoint(Cube x, CubeC a, CubeC b);
// The consensus of a and b into r when they are disjoint in at most one
// variable (true); false, r left alone, when they are disjoint in more.
bool consensus(Cube r, CubeC a, CubeC b);
bool shareActiveVar(CubeC a, CubeC b);
bool varIsFull(CubeC a, int var);        // a has every part of var
bool varIsEmpty(CubeC a, int var);       // a has no part of var
int varPartCount(CubeC a, int var);
// r := a outside var, with b's parts of var (r may be a, not b).
Cube cubeReplaceVar(Cube r, CubeC a, CubeC b, int var);
// The lowest set part of the highest non-empty word of a, -1 when a is empty.
int bitIndex(CubeC a);

// The two tests every operator runs in its inner loops, inline. Binary
// inputs are tested sixteen to a word: the even bit of a variable is set in
// ~(x | x >> 1) when x = a & b holds neither of its parts.
namespace cubeDetail {
constexpr uint32_t evenBits = 0x55555555u;
inline uint32_t disjointBits(CubeC a, CubeC b, int w) {
    const uint32_t x = a[w] & b[w];
    return ~(x | (x >> 1)) & (w == cubeInfo.inWord ? cubeInfo.inMask : evenBits);
}
inline bool varDisjoint(CubeC a, CubeC b, int v) {
    const CubeC m = cubeInfo.varMask[v];
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w)
        if (a[w] & b[w] & m[w]) return false;
    return true;
}
}  // namespace cubeDetail

inline bool isFullRow(CubeC p, CubeC cof) {
    const CubeC full = cubeInfo.fullSet;
    for (int w = setLoop(p); w > 0; --w)
        if ((p[w] | cof[w]) != full[w]) return false;
    return true;
}

inline bool cubesIntersect(CubeC a, CubeC b) {
    for (int w = 1; w <= cubeInfo.inWord; ++w)
        if (cubeDetail::disjointBits(a, b, w)) return false;
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v)
        if (cubeDetail::varDisjoint(a, b, v)) return false;
    return true;
}

// A 64-bit fold of data words `from` to `to` of a (each word rotated by its
// own amount, the first two side by side). The fold keeps every bit, so
// a subset of b folds into a subset of b's fold: a fold outside another's
// rules the containment out without comparing the words.
inline uint64_t signatureWord(uint32_t x, int w) {
    const int r = ((w - 1) * 32 + ((w - 1) >> 1) * 13) & 63;
    const uint64_t v = x;
    return r ? (v << r) | (v >> (64 - r)) : v;
}
inline uint64_t setSignature(CubeC a) {
    uint64_t s = 0;
    for (int w = setLoop(a); w > 0; --w) s |= signatureWord(a[w], w);
    return s;
}

inline int distanceCapped(CubeC a, CubeC b) {
    int d = 0;
    for (int w = 1; w <= cubeInfo.inWord; ++w) {
        if (const uint32_t x = cubeDetail::disjointBits(a, b, w)) {
            // Only whether x holds one bit or more matters.
            if ((x & (x - 1)) || ++d >= 2) return 2;
        }
    }
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v)
        if (cubeDetail::varDisjoint(a, b, v) && ++d >= 2) return 2;
    return d;
}

// A cover: a family of cubes of one width, stored one after the other.
struct Cover {
    int wsize = 0;      // words per cube, header included
    int sfSize = 0;     // parts per cube
    int capacity = 0;
    int count = 0;
    int activeCount = 0;
    uint32_t* data = nullptr;
    Cover* next = nullptr;  // free list
};
inline Cube coverCube(const Cover* A, int i) { return A->data + long(i) * A->wsize; }

// Empties the free list of cover records (before each minimization run).
void coverResetFreeList();
Cover* coverNew(int capacity, int parts);
void coverFree(Cover* A);
Cover* coverSave(const Cover* A);
Cover* coverCopy(Cover* R, const Cover* A);  // R := A's cubes (R grows as needed)
Cover* coverJoin(const Cover* A, const Cover* B);
Cover* coverAppend(Cover* A, Cover* B);      // B freed; A in place or replaced
Cover* coverAddCube(Cover* A, CubeC p);      // a full A is replaced by one with room for one more
void coverActivateAll(Cover* A);
Cover* coverDropInactive(Cover* A);
int* coverColumnCounts(const Cover* A);      // per part, the cubes that have it
void addPartCounts(CubeC a, int* counts, int w);
Cube* coverToArray(const Cover* A);          // null-terminated
void coverRemoveCube(Cover* A, int i);       // the last cube moves into its place
Cover* selectOutput(const Cover* A, int part);  // the cubes that have the output part
Cover* arrayToCover(Cube* array, int n, int parts);

// Orderings: <0 when a comes first. Words compare as unsigned values from the
// last data word down to word 1.
using CubeOrder = int (*)(CubeC a, CubeC b);
int orderDescending(CubeC a, CubeC b);   // larger key first, then larger words
int orderAscending(CubeC a, CubeC b);
int orderLex(CubeC a, CubeC b);          // larger words first, keys ignored
int orderIgnoringVar(CubeC a, CubeC b);  // orderLex of each cube | scratch cube 0
void cubeSortArray(Cube* array, int n, CubeOrder order);
// Key of every cube := setCount; the cubes as an array sorted by order.
Cube* coverSortArray(Cover* A, CubeOrder order);
// Key of every cube of F := the sum over its parts of the number of cubes of
// F that have the part (low 16 bits); F sorted by order (orderAscending for
// EXPAND, orderDescending for REDUCE). A new cover; F is freed.
Cover* miniSort(Cover* F, CubeOrder order);

// Family operations; each consumes its covers and returns a new one.
Cover* coverRemoveContained(Cover* A);
Cover* coverRemoveDuplicates(Cover* A);
Cover* coverUnion(Cover* A, Cover* B);
Cover* coverLexSort(Cover* A);
Cover* coverSizeSort(Cover* A);
Cover* coverMergeDistance1(Cover* A, int var);

// A cube list: the cofactor cube `cof` and pointers to cubes of covers.
struct CubeList {
    Cube cof = nullptr;
    int slots = 3;          // cubes + 3 (cof, this count, the terminator)
    Cube* cubes = nullptr;  // cubes[0 .. count-1], then null
};
inline int cubeListCount(const CubeList* T) { return T->slots - 3; }
// A list with room for n cubes, none yet, an empty cof.
CubeList* cubeListNew(int n);
// Adds p within the room given.
inline void cubeListAdd(CubeList* T, Cube p) {
    T->cubes[T->slots - 3] = p;
    T->slots += 1;
    T->cubes[T->slots - 3] = nullptr;
}
void cubeListFree(CubeList* T);
CubeList* cubeListOf(const Cover* A, const Cover* B = nullptr, const Cover* C = nullptr);

// The cost of a cover: cubes, input literals (binary parts the cubes lack),
// output literals (output parts they have) and PRIME cubes.
struct CoverCost {
    int cubes = 0;
    int inLits = 0;
    int outLits = 0;
    int primes = 0;
};
CoverCost coverCost(const Cover* F);
// The same cubes, input literals and output literals (PRIME counts aside).
bool costEqual(const CoverCost& a, const CoverCost& b);
