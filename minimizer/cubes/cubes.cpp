// The set layer: the cube structure of a PLA, word-parallel set and cube
// operations (binary inputs tested sixteen to a word), covers with their free
// list, cube lists, the orderings and the family operations built on them.
#include "cubes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "errors.h"
#include "memnodes.h"

// The one cube structure that every set, cube and cover operation of the minimizer reads;
// cubeSetupVars fills it, and cubeReset clears it.
CubeInfo cubeInfo;

namespace {

// A binary variable takes two adjacent parts starting on an even bit, so the even bit of each pair
// stands for the variable in word-parallel tests.
constexpr uint32_t evenBits = 0x55555555u;

// Cover records released by coverFree, chained through next so that coverNew can reuse them before
// allocating.
struct CoverState {
    Cover* freeList = nullptr;
};
CoverState covers;

inline int wordCount(uint32_t x) { return wordBitCount(x); }

// Mask of the even bits of the binary variables in data word w.
inline uint32_t binaryWordMask(int w) { return w == cubeInfo.inWord ? cubeInfo.inMask : evenBits; }

// Even bit of every binary variable of word w in which a & b is empty; a
// variable of a and b without a common part.
using cubeDetail::disjointBits;
using cubeDetail::varDisjoint;


void varOrInto(Cube r, CubeC a, CubeC b, int v) {
    const CubeC m = cubeInfo.varMask[v];
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w) r[w] |= (a[w] | b[w]) & m[w];
}

// Allocates at least one int, so a structure with zero variables still gets a block for each
// per-variable array.
int* intArray(int n) { return static_cast<int*>(memAlloc(long(n > 0 ? n : 1) * long(sizeof(int)), "cube structure")); }

// Takes a record from the free list when there is one; either way every field is reset to its
// default before the caller sets the sizes.
Cover* coverRecord() {
    Cover* A = covers.freeList;
    if (A) {
        covers.freeList = A->next;
    } else {
        A = static_cast<Cover*>(memAlloc(sizeof(Cover), "cover"));
    }
    *A = Cover{};
    return A;
}

// Copies the n cubes into a new cover; activeCount is set to 0 whatever flags the cubes carry.
Cover* coverFromArray(Cube* array, int n, int parts) {
    Cover* R = coverNew(n, parts);
    for (int i = 0; i < n; ++i) std::memcpy(coverCube(R, R->count++), array[i], size_t(R->wsize) * 4);
    R->activeCount = 0;
    return R;
}

}  // namespace

// Number of one bits of each byte value.
const std::array<uint8_t, 256> bitCountTable = [] {
    // Each count is the low bit plus the count of the value shifted right by one, e.g. t[6] = 0 +
    // t[3] = 0 + 1 + t[1] = 2.
    std::array<uint8_t, 256> t{};
    for (int i = 1; i < 256; ++i) t[i] = uint8_t((i & 1) + t[i >> 1]);
    return t;
}();

// --- The cube structure ---

void cubeReset() {
    // The free list is forgotten along with the structure; the records on it are not released
    // here.
    cubeInfo = CubeInfo{};
    covers = CoverState{};
}

void cubeSetup(int numBinary, int outputSize) {
    // One multi-valued output variable of outputSize parts, not sparse; with outputSize 0 or less
    // the spans are empty and there are only binary inputs.
    const int size[] = {outputSize}, sparse[] = {1};
    const size_t mv = outputSize > 0 ? 1 : 0;
    cubeSetupVars(numBinary, std::span<const int>(size, mv), std::span<const int>(sparse, mv));
}

void cubeSetupVars(int numBinary, std::span<const int> mvSize, std::span<const int> mvSparse) {
    CubeInfo& c = cubeInfo;
    c = CubeInfo{};
    // Parts are laid out in variable order, binary variables first at two parts each, so binary
    // variable v holds parts 2v and 2v+1.
    coverResetFreeList();  // a new structure starts a new run: no record of an earlier one survives
    c.numBinary = numBinary < 0 ? 0 : numBinary;
    c.numVars = c.numBinary + int(mvSize.size());
    c.partSize = intArray(c.numVars);
    c.firstPart = intArray(c.numVars);
    c.lastPart = intArray(c.numVars);
    c.firstWord = intArray(c.numVars);
    c.lastWord = intArray(c.numVars);
    c.sparse = intArray(c.numVars);
    int part = 0;
    for (int v = 0; v < c.numVars; ++v) {
        const size_t m = size_t(v - c.numBinary);
        const int size = v < c.numBinary ? 2 : mvSize[m];
        if (size < 1 || size > 32 * int(setCountMask)) errFatal(1006, "");
        c.partSize[v] = size;
        c.firstPart[v] = part;
        c.lastPart[v] = part + size - 1;
        // Word 0 is the header, hence the +1: a variable at parts 30..33 has firstWord 1 and
        // lastWord 2 and spans two words.
        c.firstWord[v] = (part >> 5) + 1;
        c.lastWord[v] = ((part + size - 1) >> 5) + 1;
        // Binary variables are never sparse; a multi-valued variable without an entry in mvSparse
        // counts as sparse.
        c.sparse[v] = v < c.numBinary ? 0 : m < mvSparse.size() ? mvSparse[m] : 1;
        part += size;
        // Sizes are checked per variable and as a running total, so a run of large variables fails
        // with fatal 1006 before the sets are sized.
        if (part > 32 * int(setCountMask)) errFatal(1006, "");
    }
    c.size = part;
    if (c.size <= 0 || setWords(c.size) - 1 > int(setCountMask)) errFatal(1006, "");
    c.fullSet = setFill(setNew(c.size), c.size);
    if (!c.fullSet) errFatal(1006, "");
    c.emptySet = setNew(c.size);
    c.varMask = static_cast<Cube*>(memAlloc(long(c.numVars) * long(sizeof(Cube)), "cube structure"));
    c.binaryMask = setNew(c.size);
    c.mvMask = setNew(c.size);
    for (int v = 0; v < c.numVars; ++v) {
        c.varMask[v] = setNew(c.size);
        for (int i = c.firstPart[v]; i <= c.lastPart[v]; ++i) setInsert(c.varMask[v], i);
        Cube u = v < c.numBinary ? c.binaryMask : c.mvMask;
        setOr(u, u, c.varMask[v]);
    }
    // inWord is the last data word holding a binary variable, -1 with none; inMask is the even
    // bits of the binary variables in it. With 20 binary variables (40 parts), inWord is 2 and
    // inMask is 0x55.
    c.inWord = c.numBinary > 0 ? c.lastWord[c.numBinary - 1] : -1;
    c.inMask = c.inWord > 0 ? (c.binaryMask[c.inWord] & evenBits) : 0;
    // temp sets are shared scratch; orderIgnoringVar reads temp[0], so callers set it before
    // sorting with that order.
    for (Cube& t : c.temp) t = setNew(c.size);
    c.partZeros = intArray(c.size);
    c.zeroParts = setNew(c.size);
    c.varZeros = intArray(c.numVars);
    c.partsActive = intArray(c.numVars);
    c.isUnate = intArray(c.numVars);
}

// The output is taken to be the last variable whenever any multi-valued variable exists; -1
// otherwise.
int cubeOutputVar() { return cubeInfo.numVars > cubeInfo.numBinary ? cubeInfo.numVars - 1 : -1; }

// --- Sets ---

Cube setNew(int n) {
    Cube r = static_cast<Cube>(memAlloc(long(setWords(n)) * 4, "set"));
    return setClear(r, n);
}

Cube cubeNew() { return setNew(cubeInfo.size); }

// Sized by a's own header word rather than by the structure, so sets of any size can be saved.
Cube setSave(CubeC a) {
    Cube r = static_cast<Cube>(memAlloc(long(setLoop(a) + 1) * 4, "set"));
    return setCopy(r, a);
}

void setFree(Cube a) { memFree(a); }

// Word 0 holds the number of data words (setWords counts the header too); the data words are
// zeroed.
Cube setClear(Cube r, int n) {
    int words = setWords(n);
    r[0] = uint32_t(words - 1);
    for (int w = 1; w < words; ++w) r[w] = 0;
    return r;
}

Cube setFill(Cube r, int n) {
    int words = setWords(n);
    r[0] = uint32_t(words - 1);
    for (int w = 1; w < words; ++w) r[w] = ~0u;
    // Only the low n & 31 bits of the last word are set: for n = 40 that word is 0xFF.
    if (n > 0 && (n & 31)) r[words - 1] = (1u << (n & 31)) - 1;
    if (n <= 0) r[1] = 0;
    return r;
}

// r takes a's word count in its header; b must have at least as many words.
Cube setXor(Cube r, CubeC a, CubeC b) {
    int n = setLoop(a);
    setHeaderWords(r, n);
    for (int w = 1; w <= n; ++w) r[w] = a[w] ^ b[w];
    return r;
}

bool setpFull(CubeC a) { return setpEqual(a, cubeInfo.fullSet); }

// Counts the parts a and b have in common.
int setCommonCount(CubeC a, CubeC b) {
    int n = 0;
    for (int w = setLoop(a); w > 0; --w) n += wordCount(a[w] & b[w]);
    return n;
}

// --- Cubes ---

int cubeDistance(CubeC a, CubeC b) {
    // Counts the variables in which a and b share no part: binary ones through one even bit each
    // per word, the others one by one.
    int d = 0;
    for (int w = 1; w <= cubeInfo.inWord; ++w) d += wordCount(disjointBits(a, b, w));
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v) d += varDisjoint(a, b, v);
    return d;
}

void lowerDisjoint(Cube x, CubeC a, CubeC b) {
    // d marks disjoint binary variables on their even bit; d | d << 1 widens the mark to both
    // parts, so x gains a's parts of each such variable.
    for (int w = 1; w <= cubeInfo.inWord; ++w) {
        uint32_t d = disjointBits(a, b, w);
        x[w] |= a[w] & (d | (d << 1));
    }
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v)
        if (varDisjoint(a, b, v)) varOrInto(x, a, a, v);
}

// Fails when more than one variable is disjoint. Otherwise r is a & b, with the one disjoint
// variable raised to a | b: a = 01 and b = 10 in x give 11 in x.
bool consensus(Cube r, CubeC a, CubeC b) {
    if (distanceCapped(a, b) > 1) return false;
    setAnd(r, a, b);
    int empty = 0;
    for (int w = 1; w <= cubeInfo.inWord; ++w) {
        if (uint32_t d = disjointBits(a, b, w)) {
            empty += wordCount(d);
            if (empty > 1) return false;
            r[w] |= (a[w] | b[w]) & (d | (d << 1));
        }
    }
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v) {
        if (varDisjoint(a, b, v)) {
            if (++empty > 1) return false;
            varOrInto(r, a, b, v);
        } else if (empty == 0) {
            const CubeC m = cubeInfo.varMask[v];
            bool aOnly = false;
            for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w)
                if (a[w] & ~b[w] & m[w]) aOnly = true;
            if (aOnly) varOrInto(r, a, b, v);
        }
    }
    return true;
}

bool varIsFull(CubeC a, int v) {
    const CubeC m = cubeInfo.varMask[v];
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w)
        if ((a[w] & m[w]) != m[w]) return false;
    return true;
}

bool varIsEmpty(CubeC a, int v) {
    const CubeC m = cubeInfo.varMask[v];
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w)
        if (a[w] & m[w]) return false;
    return true;
}

// For a binary variable 2 means the variable is absent from the cube; coverCost counts 2 minus
// this as its literals.
int varPartCount(CubeC a, int v) {
    const CubeC m = cubeInfo.varMask[v];
    int n = 0;
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w) n += wordCount(a[w] & m[w]);
    return n;
}

// r takes a's parts outside v and b's parts inside v.
Cube cubeReplaceVar(Cube r, CubeC a, CubeC b, int v) {
    setDiff(r, a, cubeInfo.varMask[v]);
    for (int w = cubeInfo.firstWord[v]; w <= cubeInfo.lastWord[v]; ++w) r[w] |= b[w] & cubeInfo.varMask[v][w];
    return r;
}

// Scans from the highest word down and returns the lowest part of the first nonzero word found;
// for a one-part set that is its part, for an empty set -1.
int bitIndex(CubeC a) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w]) return (w - 1) * 32 + __builtin_ctz(a[w]);
    return -1;
}

bool shareActiveVar(CubeC a, CubeC b) {
    for (int w = 1; w <= cubeInfo.inWord; ++w) {
        // a & a >> 1 leaves the even bit of each binary variable that a has both parts of; the
        // test finds a binary variable full in neither cube.
        uint32_t fullA = a[w] & (a[w] >> 1), fullB = b[w] & (b[w] >> 1);
        if (~(fullA | fullB) & binaryWordMask(w)) return true;
    }
    for (int v = cubeInfo.numBinary; v < cubeInfo.numVars; ++v)
        if (!varIsFull(a, v) && !varIsFull(b, v)) return true;
    return false;
}

// --- Covers ---

void coverResetFreeList() { covers.freeList = nullptr; }

Cover* coverNew(int capacity, int parts) {
    Cover* A = coverRecord();
    A->sfSize = parts;
    A->wsize = setWords(parts);
    if (capacity < 0) capacity = 0;
    // memAllocArray records the capacity it actually gave in A->capacity, which coverAddCube and
    // coverAppend compare against.
    A->data = static_cast<uint32_t*>(memAllocArray(capacity, long(A->wsize) * 4, &A->capacity, "cover"));
    return A;
}

// The data is freed, but the record goes onto the free list for the next coverNew.
void coverFree(Cover* A) {
    if (!A) return;
    memFree(A->data);
    A->data = nullptr;
    A->count = A->capacity = A->activeCount = 0;
    A->next = covers.freeList;
    covers.freeList = A;
}

Cover* coverSave(const Cover* A) {
    Cover* R = coverNew(A->count, A->sfSize);
    return coverCopy(R, A);
}

Cover* coverCopy(Cover* R, const Cover* A) {
    // The buffer is replaced only when it is too small; a larger one is kept.
    if (R->capacity < A->count) {
        memFree(R->data);
        R->data = static_cast<uint32_t*>(memAllocArray(A->count, long(A->wsize) * 4, &R->capacity, "cover"));
    }
    R->wsize = A->wsize;
    R->sfSize = A->sfSize;
    if (A->count) std::memcpy(R->data, A->data, size_t(A->count) * size_t(A->wsize) * 4);
    R->count = A->count;
    R->activeCount = A->activeCount;
    return R;
}

Cover* coverJoin(const Cover* A, const Cover* B) {
    Cover* R = coverNew(A->count + B->count, A->sfSize);
    if (A->count) std::memcpy(R->data, A->data, size_t(A->count) * size_t(A->wsize) * 4);
    if (B->count) std::memcpy(coverCube(R, A->count), B->data, size_t(B->count) * size_t(B->wsize) * 4);
    R->count = A->count + B->count;
    R->activeCount = A->activeCount + B->activeCount;
    return R;
}

// B is always consumed; A is consumed too when it must grow, so callers must use the returned
// cover.
Cover* coverAppend(Cover* A, Cover* B) {
    if (A->count + B->count <= A->capacity) {
        if (B->count) std::memcpy(coverCube(A, A->count), B->data, size_t(B->count) * size_t(B->wsize) * 4);
        A->count += B->count;
        A->activeCount += B->activeCount;
    } else {
        Cover* R = coverJoin(A, B);
        coverFree(A);
        A = R;
    }
    coverFree(B);
    return A;
}

// Grows by one cube when full, through a copy. The new cube's flags are not counted into
// activeCount.
Cover* coverAddCube(Cover* A, CubeC p) {
    if (A->count >= A->capacity) {
        Cover* R = coverNew(A->capacity + 1, A->sfSize);
        coverCopy(R, A);
        coverFree(A);
        A = R;
    }
    std::memcpy(coverCube(A, A->count), p, size_t(A->wsize) * 4);
    A->count += 1;
    return A;
}

void coverActivateAll(Cover* A) {
    for (int i = 0; i < A->count; ++i) setFlag(coverCube(A, i), ACTIVE);
    A->activeCount = A->count;
}

// Keeps the ACTIVE cubes in their order and makes activeCount the count kept.
Cover* coverDropInactive(Cover* A) {
    int kept = 0;
    for (int i = 0; i < A->count; ++i) {
        Cube p = coverCube(A, i);
        if (!testFlag(p, ACTIVE)) continue;
        if (kept != i) std::memcpy(coverCube(A, kept), p, size_t(A->wsize) * 4);
        ++kept;
    }
    A->count = A->activeCount = kept;
    return A;
}

// Per part, the number of cubes of A that have it; the array is sized to A's parts.
int* coverColumnCounts(const Cover* A) {
    int* counts = intArray(A->sfSize);
    for (int i = 0; i < A->count; ++i) addPartCounts(coverCube(A, i), counts, 1);
    return counts;
}

// Adds w for every part of a into counts, which must span a's parts.
void addPartCounts(CubeC a, int* counts, int w) {
    for (int word = setLoop(a); word > 0; --word) {
        for (uint32_t x = a[word]; x; x &= x - 1) counts[(word - 1) * 32 + __builtin_ctz(x)] += w;
    }
}

// The pointers point into A's data and end with a null; they are valid only while A's data is
// neither freed nor reallocated.
Cube* coverToArray(const Cover* A) {
    Cube* array = static_cast<Cube*>(memAlloc(long(A->count + 1) * long(sizeof(Cube)), "cube array"));
    for (int i = 0; i < A->count; ++i) array[i] = coverCube(A, i);
    array[A->count] = nullptr;
    return array;
}

Cover* arrayToCover(Cube* array, int n, int parts) { return coverFromArray(array, n, parts); }

// The last cube fills the hole, so the order of the cover is not kept; an index out of range is
// ignored.
void coverRemoveCube(Cover* A, int i) {
    if (i < 0 || i >= A->count) return;
    if (i != A->count - 1) std::memcpy(coverCube(A, i), coverCube(A, A->count - 1), size_t(A->wsize) * 4);
    A->count -= 1;
}

Cover* selectOutput(const Cover* A, int part) {
    Cover* R = coverNew(A->count, A->sfSize);
    for (int i = 0; i < A->count; ++i)
        if (setHasPart(coverCube(A, i), part)) std::memcpy(coverCube(R, R->count++), coverCube(A, i), size_t(A->wsize) * 4);
    return R;
}

// --- Orderings ---

namespace {
// Compares from the highest word down; the larger word sorts first, giving a descending order.
inline int compareWords(CubeC a, CubeC b) {
    for (int w = setLoop(a); w > 0; --w)
        if (a[w] != b[w]) return a[w] > b[w] ? -1 : 1;
    return 0;
}
}  // namespace

int orderDescending(CubeC a, CubeC b) {
    // The key, set by coverSortArray to the part count, decides first, so larger cubes sort first.
    if (getKey(a) != getKey(b)) return getKey(a) > getKey(b) ? -1 : 1;
    return compareWords(a, b);
}

int orderAscending(CubeC a, CubeC b) { return -orderDescending(a, b); }

int orderLex(CubeC a, CubeC b) { return compareWords(a, b); }

// Both cubes are OR-ed with the mask in temp[0], so they compare equal when they differ only in
// the masked variable.
int orderIgnoringVar(CubeC a, CubeC b) {
    CubeC m = cubeInfo.temp[0];
    for (int w = setLoop(a); w > 0; --w) {
        uint32_t x = a[w] | m[w], y = b[w] | m[w];
        if (x != y) return x > y ? -1 : 1;
    }
    return 0;
}

void cubeSortArray(Cube* array, int n, CubeOrder order) {
    // A stable sort: cubes that compare equal keep their cover order.
    std::stable_sort(array, array + n, [order](CubeC a, CubeC b) { return order(a, b) < 0; });
}

Cube* coverSortArray(Cover* A, CubeOrder order) {
    for (int i = 0; i < A->count; ++i) putKey(coverCube(A, i), unsigned(setCount(coverCube(A, i))));
    Cube* array = coverToArray(A);
    cubeSortArray(array, A->count, order);
    return array;
}

// --- Family operations ---

Cover* coverRemoveContained(Cover* A) {
    // Equal cubes have equal keys and words and so sort next to each other, which the duplicate
    // test below relies on.
    Cube* array = coverSortArray(A, orderDescending);
    const int n = A->count;
    Cube* kept = static_cast<Cube*>(memAlloc(long(n + 1) * long(sizeof(Cube)), "cube array"));
    auto* keptSig = static_cast<uint64_t*>(memAlloc(long(n + 1) * long(sizeof(uint64_t)), "cube array"));
    int k = 0;
    // kept is in descending key order: only its first `larger` cubes, those
    // with more parts than p, can hold p; as the keys fall it only grows.
    int larger = 0;
    for (int i = 0; i < n; ++i) {
        // Reports progress once every 1024 cubes.
        if ((i & 1023) == 0) errProgress();
        Cube p = array[i];
        if (i + 1 < n && setpEqual(p, array[i + 1])) continue;  // the last of a run of equal cubes stays
        while (larger < k && getKey(kept[larger]) > getKey(p)) ++larger;
        const uint64_t sig = setSignature(p);
        bool contained = false;
        // The signature test rules out a kept cube before the part-by-part test; only kept cubes
        // with more parts than p can contain it, as an equal-sized one would be equal.
        for (int j = 0; j < larger && !contained; ++j) contained = !(sig & ~keptSig[j]) && setpImplies(p, kept[j]);
        if (!contained) {
            keptSig[k] = sig;
            kept[k++] = p;
        }
    }
    // The kept pointers point into A's data, so they are copied out before A is freed.
    Cover* R = coverFromArray(kept, k, A->sfSize);
    memFree(keptSig);
    memFree(kept);
    memFree(array);
    coverFree(A);
    return R;
}

// Keeps the last cube of each run of equal cubes, in descending order.
Cover* coverRemoveDuplicates(Cover* A) {
    Cube* array = coverSortArray(A, orderDescending);
    const int n = A->count;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!(i + 1 < n && setpEqual(array[i], array[i + 1]))) array[k++] = array[i];
    Cover* R = coverFromArray(array, k, A->sfSize);
    memFree(array);
    coverFree(A);
    return R;
}

// A and B are both consumed. Each is sorted by part count so that the containment tests and the
// final merge use the same order.
Cover* coverUnion(Cover* A, Cover* B) {
    Cube* a = coverSortArray(A, orderDescending);
    Cube* b = coverSortArray(B, orderDescending);
    const int na = A->count, nb = B->count;
    // Cubes equal in both stay once (from A); a cube inside a larger cube of the other goes.
    for (int i = 0; i < na; ++i) {
        for (int j = 0; j < nb && a[i]; ++j) {
            if (!b[j]) continue;
            // A cube of A goes when a strictly larger cube of B holds it; when both have an equal
            // cube, B's copy goes.
            if (getKey(b[j]) > getKey(a[i]) && setpImplies(a[i], b[j])) a[i] = nullptr;
            else if (getKey(b[j]) == getKey(a[i]) && setpEqual(a[i], b[j])) b[j] = nullptr;
        }
    }
    // Only cubes of A that are still present can remove a cube of B.
    for (int j = 0; j < nb; ++j) {
        for (int i = 0; i < na && b[j]; ++i)
            if (a[i] && getKey(a[i]) > getKey(b[j]) && setpImplies(b[j], a[i])) b[j] = nullptr;
    }
    Cube* merged = static_cast<Cube*>(memAlloc(long(na + nb + 1) * long(sizeof(Cube)), "cube array"));
    int n = 0, i = 0, j = 0;
    while (i < na || j < nb) {
        if (i < na && !a[i]) { ++i; continue; }
        if (j < nb && !b[j]) { ++j; continue; }
        // Merges the two sorted runs, with A first on ties.
        if (j >= nb || (i < na && orderDescending(a[i], b[j]) <= 0)) merged[n++] = a[i++];
        else merged[n++] = b[j++];
    }
    Cover* R = coverFromArray(merged, n, A->sfSize);
    memFree(merged);
    memFree(a);
    memFree(b);
    coverFree(A);
    coverFree(B);
    return R;
}

namespace {
Cover* sortedCover(Cover* A, CubeOrder order) {
    Cube* array = coverSortArray(A, order);
    Cover* R = coverFromArray(array, A->count, A->sfSize);
    memFree(array);
    coverFree(A);
    return R;
}
}  // namespace

Cover* coverLexSort(Cover* A) { return sortedCover(A, orderLex); }

Cover* coverSizeSort(Cover* A) { return sortedCover(A, orderDescending); }

Cover* coverMergeDistance1(Cover* A, int var) {
    // Sorting ignoring var groups cubes that are equal outside it; each run is OR-ed into one
    // cube. Cubes 01 x and 01 y, differing only in var, give one cube with x and y.
    setCopy(cubeInfo.temp[0], cubeInfo.varMask[var]);
    Cube* array = coverToArray(A);
    cubeSortArray(array, A->count, orderIgnoringVar);
    Cover* R = coverNew(A->count, A->sfSize);
    for (int i = 0; i < A->count;) {
        Cube p = coverCube(R, R->count++);
        std::memcpy(p, array[i], size_t(A->wsize) * 4);
        int j = i + 1;
        for (; j < A->count && orderIgnoringVar(array[i], array[j]) == 0; ++j) setOr(p, p, array[j]);
        i = j;
    }
    memFree(array);
    coverFree(A);
    return R;
}

// --- Cube lists ---

CubeList* cubeListNew(int n) {
    // One block holds the header, n + 1 cube pointers ending with a null, and the cof set, so
    // cubeListFree frees all of it at once.
    const long head = long(sizeof(CubeList));
    const long slots = long(n + 1) * long(sizeof(Cube));
    const long cofWords = setWords(cubeInfo.size);
    // Every slot is written before it is read: no zero fill.
    char* block = static_cast<char*>(memAllocRaw(head + slots + cofWords * 4, "cube list"));
    CubeList* T = reinterpret_cast<CubeList*>(block);
    *T = CubeList{};
    T->cubes = reinterpret_cast<Cube*>(block + head);
    T->cof = setClear(reinterpret_cast<Cube>(block + head + slots), cubeInfo.size);
    T->slots = 3;
    T->cubes[0] = nullptr;
    return T;
}

void cubeListFree(CubeList* T) { memFree(T); }

// Lists the cubes of the covers given, skipping null covers, in the order A, B, C.
CubeList* cubeListOf(const Cover* A, const Cover* B, const Cover* C) {
    const Cover* parts[] = {A, B, C};
    int n = 0;
    for (const Cover* X : parts)
        if (X) n += X->count;
    CubeList* T = cubeListNew(n);
    for (const Cover* X : parts)
        if (X)
            for (int i = 0; i < X->count; ++i) cubeListAdd(T, coverCube(X, i));
    return T;
}

Cover* miniSort(Cover* F, CubeOrder order) {
    int* counts = coverColumnCounts(F);
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        unsigned key = 0;
        // A cube's key is the sum of the column counts of its parts: parts held by 5 and by 2
        // cubes give a key of 7. Cubes sharing common parts sort apart from the rest.
        for (int word = setLoop(p); word > 0; --word)
            for (uint32_t x = p[word]; x; x &= x - 1) key += unsigned(counts[(word - 1) * 32 + __builtin_ctz(x)]);
        putKey(p, key);
    }
    memFree(counts);
    Cube* array = coverToArray(F);
    cubeSortArray(array, F->count, order);
    Cover* R = arrayToCover(array, F->count, F->sfSize);
    memFree(array);
    coverFree(F);
    return R;
}

// Counts cubes, input literals (binary variables not full), output parts and cubes flagged PRIME.
CoverCost coverCost(const Cover* F) {
    const CubeInfo& ci = cubeInfo;
    CoverCost cost;
    const int out = cubeOutputVar();
    for (int i = 0; i < F->count; ++i) {
        CubeC p = coverCube(F, i);
        cost.cubes += 1;
        for (int v = 0; v < ci.numBinary; ++v) cost.inLits += 2 - varPartCount(p, v);
        if (out >= 0) cost.outLits += varPartCount(p, out);
        cost.primes += testFlag(p, PRIME);
    }
    return cost;
}

// The count of primes is left out of the comparison.
bool costEqual(const CoverCost& a, const CoverCost& b) {
    return a.cubes == b.cubes && a.inLits == b.inLits && a.outLits == b.outLits;
}
