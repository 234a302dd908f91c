// Pass A's node pools, string space, work arrays, token lists and work stack.
// Pools grow by blocks with a halving retry; blocks stay until the next call
// starts, when poolReset gives them all back to the heap.
#include "pools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "chain.h"
#include "errors.h"
#include "keywords.h"
#include "numbers.h"
#include "symtab.h"

// Grown with calloc by the grow functions below; freeArrays releases them at poolReset and when
// the library unloads.
WorkArrays poolArrays;

namespace {

// The free entries of one pool, threaded through a link member of their own.
// A given-back entry is the next one out.
template <class T, T* T::*link>
struct FreeList {
    // Entries come out last in, first out.
    T* head = nullptr;

    // The next entry, cleared; the list must not be empty.
    T* take() {
        T* e = head;
        head = e->*link;
        *e = T{};
        return e;
    }
    void give(T* e) {
        if (!e) return;
        e->*link = head;
        head = e;
    }
    // A new block of n entries, handed out first to last.
    void thread(T* block, int n) {
        // Giving back from the last entry down leaves block[0] at the head, so a fresh block is
        // handed out first to last.
        for (int i = n - 1; i >= 0; --i) give(&block[i]);
    }
};

// blocks records every heap pointer heapTake got, pool blocks and string chunks alike, so
// poolReset can free them, while blockEntries records only pool blocks. pairs is a deque because
// appending at its end never moves earlier elements, so NumberPair pointers stay valid until
// reset.
struct PoolState {
    PoolAllocFn alloc = nullptr;
    std::vector<void*> blocks;       // every block taken from the heap this call
    std::vector<int> blockEntries;   // entries of each pool block, in order
    FreeList<TokenNode, &TokenNode::next> tokens;
    FreeList<TokenList, &TokenList::nextFree> heads;
    FreeList<SymbolNode, &SymbolNode::left> symbols;
    char* chunk = nullptr;
    int chunkUsed = 0;
    std::deque<NumberPair> pairs;
    int liveTokens = 0;
    // work is the work stack; top indexes the current head and depth counts pushes net of pops.
    TokenList work[wsHeads] = {};
    int top = 0;
    int depth = 0;
    ~PoolState();  // the library is unloaded: the last call's blocks go back
};
PoolState pool;

void* heapTake(size_t count, size_t size) {
    // Uses the installed allocator if any, else calloc; a failed take is not recorded. Recorded
    // blocks are released with std::free, so an installed allocator must return memory that
    // std::free can release.
    void* p = pool.alloc ? pool.alloc(count, size) : std::calloc(count, size);
    if (p) pool.blocks.push_back(p);
    return p;
}

// One block for a pool: the first size of the ladder the heap grants.
template <class T>
T* takeBlock(std::initializer_list<int> ladder, const char* label, int* got) {
    // Tries each size of the ladder in turn: with the token ladder, a heap that refuses 1000 and
    // 500 entries yields a block of 250. If even the last size fails, errOutOfMemory is raised
    // with the label.
    for (int n : ladder) {
        if (void* p = heapTake(static_cast<size_t>(n), sizeof(T))) {
            pool.blockEntries.push_back(n);
            *got = n;
            return static_cast<T*>(p);
        }
    }
    errOutOfMemory(label);
}

// An empty free list gets a new block.
template <class T, T* T::*link>
void refill(FreeList<T, link>* list, std::initializer_list<int> ladder, const char* label) {
    // Refills only an empty list, so calling the grow functions while entries remain costs
    // nothing.
    if (list->head) return;
    int n = 0;
    T* block = takeBlock<T>(ladder, label, &n);
    list->thread(block, n);
}

// An array of cap entries with the old contents copied in; the rest cleared.
template <class T>
T* growArray(T* old, int oldCap, int cap, const char* label) {
    // These arrays bypass the installed allocator and are not recorded in blocks; freeArrays
    // releases them.
    T* p = static_cast<T*>(std::calloc(static_cast<size_t>(cap), sizeof(T)));
    if (!p) errOutOfMemory(label);
    if (old && oldCap > 0) std::memcpy(p, old, sizeof(T) * static_cast<size_t>(oldCap));
    std::free(old);
    return p;
}

void freeArrays() {
    std::free(poolArrays.targets);
    std::free(poolArrays.assigned);
    std::free(poolArrays.trans);
    std::free(poolArrays.terms);
    poolArrays = WorkArrays{};
}

TokenNode* copyOf(const TokenNode* node) {
    TokenNode* n = tokNew();
    n->tok = node->tok;
    n->flags = node->flags;
    // The value is copied as it stands, so a copy of a number token points at the same pair as the
    // original.
    n->value = node->value;
    return n;
}

// Inserts a copy of sep after node; returns the copy.
TokenNode* insertAfter(TokenNode* node, const TokenNode* sep, TokenList* list) {
    TokenNode* s = copyOf(sep);
    s->next = node->next;
    node->next = s;
    // Keeps last right when node was the last one.
    if (list->last == node) list->last = s;
    ++list->count;
    return s;
}

// The product-term selection shared by both selectors. bitOf gives an
// item's bit (by position or by its index).
template <class BitOf>
TokenList* selectItems(const TokenList* list, uint32_t mask, const NumberPair& pair, int sep, BitOf bitOf) {
    // Separators are skipped and take no position. An item whose bit lies outside 0..31, outside
    // mask, or is don't-care in pair is dropped. A kept item is copied with its polarity flipped
    // where pair's bit is 0, and a separator directly after it is copied with it. The result is
    // null when nothing is kept.
    TokenList* out = nullptr;
    int position = 0;
    for (const TokenNode* t = list->first; t; t = t->next) {
        if (t->tok == sep) continue;
        int bit = bitOf(t, position++);
        if (bit < 0 || bit >= 32) continue;
        uint32_t b = 1u << bit;
        if (!(mask & b) || (pair.dcmask & b)) continue;
        if (!out) out = tokListNew();
        TokenNode* c = copyOf(t);
        if (!(pair.value & b)) c->flags ^= tokPol;
        tokListAppend(c, out);
        if (t->next && t->next->tok == sep) tokListAppend(copyOf(t->next), out);
    }
    return out;
}

}  // namespace

void poolSetAllocator(PoolAllocFn fn) { pool.alloc = fn; }
int poolLiveTokens() { return pool.liveTokens; }
int poolBlockCount() { return static_cast<int>(pool.blockEntries.size()); }
// at() throws std::out_of_range for an index beyond the recorded blocks.
int poolBlockEntries(int index) { return pool.blockEntries.at(static_cast<size_t>(index)); }

// Runs at static destruction, giving the last call's pool blocks and work arrays back to the heap.
PoolState::~PoolState() {
    for (void* p : blocks) std::free(p);
    blocks.clear();
    freeArrays();
}

// Every node, head, symbol entry, string and pair handed out before is invalid afterwards. The
// free lists are emptied because their entries lived in the freed blocks; only the installed
// allocator survives.
void poolReset() {
    for (void* p : pool.blocks) std::free(p);
    freeArrays();
    PoolAllocFn keep = pool.alloc;
    pool.blocks.clear();
    pool.blockEntries.clear();
    pool.tokens = {};
    pool.heads = {};
    pool.symbols = {};
    pool.chunk = nullptr;
    pool.chunkUsed = 0;
    pool.pairs.clear();
    pool.liveTokens = 0;
    for (auto& h : pool.work) h = TokenList{};
    pool.top = 0;
    pool.depth = 0;
    pool.alloc = keep;
}

// Leaves each pool with one block ready, a first string chunk taken by the zero-size request, and
// the target arrays at poolArrayStep entries.
void poolInit() {
    poolReset();
    poolGrowTokens();
    poolGrowHeads();
    poolGrowSymbols();
    pool.chunk = nullptr;
    strSpaceAlloc(0);
    poolArrays.targets = growArray<SymbolNode*>(nullptr, 0, poolArrayStep, "list processing");
    poolArrays.assigned = growArray<uint8_t>(nullptr, 0, poolArrayStep, "list processing");
    poolArrays.targetCap = poolArrayStep;
}

// Token nodes and list heads try 1000 entries first and halve down to 31, then 1; symbols start at
// 55.
void poolGrowTokens() { refill(&pool.tokens, {1000, 500, 250, 125, 62, 31, 1}, "parsing"); }
void poolGrowHeads() { refill(&pool.heads, {1000, 500, 250, 125, 62, 31, 1}, "parsing"); }
void poolGrowSymbols() { refill(&pool.symbols, {55, 27, 13, 6, 3, 1}, "symbol table"); }

TokenNode* tokNew() {
    poolGrowTokens();
    TokenNode* t = pool.tokens.take();
    // The live count rises here and falls only in tokListClear; tokFree itself leaves it
    // unchanged.
    ++pool.liveTokens;
    return t;
}

void tokFree(TokenNode* node) { pool.tokens.give(node); }

TokenList* tokListNew() {
    poolGrowHeads();
    return pool.heads.take();
}

void tokListRelease(TokenList* list) { pool.heads.give(list); }

SymbolNode* symAllocEntry() {
    poolGrowSymbols();
    return pool.symbols.take();
}

void symFreeEntry(SymbolNode* entry) { pool.symbols.give(entry); }

NumberPair* pairNew() {
    try {
        // A failed allocation is reported as out of memory instead of escaping as an exception.
        return &pool.pairs.emplace_back(NumberPair{0, 0});
    } catch (const std::bad_alloc&) {
        errOutOfMemory("parsing");
    }
}

void* strSpaceAlloc(size_t size) {
    // Bump allocation without alignment: a request that does not fit the current chunk starts a
    // new chunk of poolChunkSize, and the tail of the old one goes unused until reset.
    if (!pool.chunk || pool.chunkUsed + static_cast<int>(size) > poolChunkSize) {
        pool.chunk = static_cast<char*>(heapTake(poolChunkSize, 1));
        if (!pool.chunk) errOutOfMemory("string space");
        pool.chunkUsed = 0;
    }
    void* p = pool.chunk + pool.chunkUsed;
    pool.chunkUsed += static_cast<int>(size);
    return p;
}

// Counts the bytes of the current chunk only.
int strSpaceUsed() { return pool.chunkUsed; }

void tgtArraysGrow() {
    // Capacity grows by the larger of poolArrayStep and itself, so it at least doubles: S, 2S, 4S
    // for a step S. targets and assigned always share one capacity.
    int cap = poolArrays.targetCap + std::max(poolArrayStep, poolArrays.targetCap);
    poolArrays.targets = growArray(poolArrays.targets, poolArrays.targetCap, cap, "list processing");
    poolArrays.assigned = growArray(poolArrays.assigned, poolArrays.targetCap, cap, "list processing");
    poolArrays.targetCap = cap;
}

void seqTransGrow() {
    // Starting from 0, the first growth gives poolArrayStep entries.
    int cap = poolArrays.transCap + std::max(poolArrayStep, poolArrays.transCap);
    poolArrays.trans = growArray(poolArrays.trans, poolArrays.transCap, cap, "building sequence");
    poolArrays.transCap = cap;
}

void rngTermsGrow() {
    int cap = poolArrays.termCap + std::max(poolArrayStep, poolArrays.termCap);
    poolArrays.terms = growArray(poolArrays.terms, poolArrays.termCap, cap, "minimizing expression");
    poolArrays.termCap = cap;
}

void tokListPrepend(TokenNode* node, TokenList* list) { chainPrepend(node, list); }
void tokListAppend(TokenNode* node, TokenList* list) { chainAppend(node, list); }

void tokListAppendChain(TokenNode* chain, TokenList* list) {
    if (!list || !chain) return;
    if (list->last)
        list->last->next = chain;
    else
        list->first = chain;
    // Walks the whole chain to find its end and count it, so the chain must end in a null link.
    for (TokenNode* t = chain; t; t = t->next) {
        list->last = t;
        ++list->count;
    }
}

void tokListJoin(TokenList* dst, TokenList* src) {
    if (!dst || !src) return;
    if (src->first) {
        if (dst->last)
            dst->last->next = src->first;
        else
            dst->first = src->first;
        dst->last = src->last;
        dst->count = static_cast<uint16_t>(dst->count + src->count);
    }
    // After the join src describes the same chain as dst, so both heads share the nodes; the count
    // adds in 16 bits.
    src->first = dst->first;
    src->last = dst->last;
    src->count = dst->count;
}

TokenNode* tokListPopFirst(TokenList* list) { return chainPopFirst(list); }

TokenNode* tokListPopLast(TokenList* list) {
    // Finding the new last walks from the front, so this costs the length of the list.
    if (!list || !list->first) return nullptr;
    TokenNode* t = list->last;
    if (list->first == t) {
        list->first = list->last = nullptr;
    } else {
        TokenNode* p = list->first;
        while (p->next != t) p = p->next;
        p->next = nullptr;
        list->last = p;
    }
    --list->count;
    return t;
}

void tokListClear(TokenList* list) {
    // Each node goes back to the token pool and leaves the live count; chainClear returning false
    // is fatal 1017.
    const bool counted = chainClear(list, [](TokenNode* t) {
        tokFree(t);
        --pool.liveTokens;
    });
    if (!counted) errFatal(1017, nullptr);
}

void tokListFree(TokenList* list) {
    if (!list) return;
    tokListClear(list);
    tokListRelease(list);
}

// A null list counts as not empty.
int tokListIsEmpty(const TokenList* list) { return list && !list->first ? 1 : 0; }

// Nodes are copied but their number pairs are shared; the new head's flags stay clear.
TokenList* tokListCopy(const TokenList* list) {
    if (!list) return nullptr;
    TokenList* c = tokListNew();
    for (const TokenNode* t = list->first; t; t = t->next) tokListAppend(copyOf(t), c);
    return c;
}

TokenNode* tokCopy(const TokenNode* node) { return node ? copyOf(node) : nullptr; }

// The new head shares the nodes, so clearing either list frees them for both.
TokenList* tokListCopyHead(const TokenList* list) {
    if (!list) return nullptr;
    TokenList* c = tokListNew();
    c->first = list->first;
    c->last = list->last;
    c->count = list->count;
    c->flags = list->flags;
    return c;
}

// Detaches the nodes without freeing them.
void tokListClearHead(TokenList* list) {
    if (!list) return;
    list->first = list->last = nullptr;
    list->count = 0;
    list->flags = 0;
}

void tokListSetNegation(TokenList* list, bool on) {
    if (!list) return;
    for (TokenNode* t = list->first; t; t = t->next) t->flags = on ? (t->flags | tokPol) : (t->flags & ~tokPol);
}

void tokListInterleave(const TokenNode* sep, TokenList* list) {
    if (!list || !sep) return;
    // After an insert t is the copy, so the step moves past it: A B C becomes A s B s C, with
    // nothing after the last item.
    for (TokenNode* t = list->first; t && t->next; t = t->next) t = insertAfter(t, sep, list);
}

// Adds a copy of sep after every node of another kind than code unless code follows it, the last
// node included. With code the kind of ',', A B , C becomes A s B , C s.
void tokListInsertAfterItems(const TokenNode* sep, int code, TokenList* list) {
    if (!list || !sep) return;
    for (TokenNode* t = list->first; t; t = t->next) {
        if (t->tok == code) continue;
        if (t->next && t->next->tok == code) continue;
        t = insertAfter(t, sep, list);
    }
}

void tokListInsertBetween(const TokenNode* sep, int a, int b, bool invert, TokenList* list) {
    if (!list || !sep) return;
    for (TokenNode* x = list->first; x && x->next; x = x->next) {
        TokenNode* y = x->next;
        // A negative a or b matches any kind; with invert set the separator goes where the pair
        // does not match.
        bool match = (a < 0 || x->tok == a) && (b < 0 || y->tok == b);
        if (match != invert) x = insertAfter(x, sep, list);
    }
}

void tokListPadFront(TokenList* list, int n, int code) {
    if (!list) return;
    // Nothing is added when count is already n or more; the new nodes have a kind and no value.
    while (list->count < n) {
        TokenNode* t = tokNew();
        t->tok = static_cast<uint8_t>(code);
        tokListPrepend(t, list);
    }
}

TokenNode* tokListNthItem(const TokenList* list, int n) {
    if (!list) return nullptr;
    for (TokenNode* t = list->first; t; t = t->next) {
        // n is zero-based; extension-marker nodes (94) are not counted.
        if (t->tok == 94) continue;
        if (n-- == 0) return t;
    }
    return nullptr;
}

TokenNode* tokListFindValue(const TokenList* list, TokenValue value) {
    if (!list) return nullptr;
    // Compares the raw word of the value, so it matches the same pointer or number, not equal
    // text.
    for (TokenNode* t = list->first; t; t = t->next)
        if (t->value.word == value.word) return t;
    return nullptr;
}

TokenNode* tokListFindCode(const TokenList* list, int code) {
    if (!list) return nullptr;
    for (TokenNode* t = list->first; t; t = t->next)
        if (t->tok == code) return t;
    return nullptr;
}

void tokListReplaceCode(int oldCode, int newCode, TokenList* list) {
    if (!list) return;
    for (TokenNode* t = list->first; t; t = t->next)
        if (t->tok == oldCode) t->tok = static_cast<uint8_t>(newCode);
}

TokenList* tokListSelectByMask(const TokenList* list, int n, uint32_t mask, const NumberPair& pair, int sep) {
    if (!list) return nullptr;
    int items = 0;
    for (const TokenNode* t = list->first; t; t = t->next)
        if (t->tok != sep) ++items;
    // The list must hold exactly n items besides separators, or fatal 1018; the first item gets
    // bit n - 1 and the last bit 0.
    if (items != n) errFatal(1018, nullptr);
    return selectItems(list, mask, pair, sep, [n](const TokenNode*, int position) { return n - 1 - position; });
}

TokenList* tokListSelectByIndex(const TokenList* list, uint32_t mask, const NumberPair& pair, int sep) {
    if (!list) return nullptr;
    return selectItems(list, mask, pair, sep, [](const TokenNode* t, int) {
        // Each item's bit is the index of its symbol name; an unknown name is fatal 1030.
        int index = symIndexOf(tokText(t));
        if (index < 0) errFatal(1030, nullptr);
        return index;
    });
}

TokenNode* tokNewKeyword(int code) {
    TokenNode* t = tokNew();
    t->tok = static_cast<uint8_t>(code);
    // lexKeywordText gives the generic text for a code with no entry.
    t->value.text = lexKeywordText(code);
    return t;
}

TokenNode* tokNewText(const char* text, int code) {
    TokenNode* t = tokNew();
    t->tok = static_cast<uint8_t>(code);
    t->value.text = strIntern(text);
    return t;
}

TokenNode* tokNewHexText(uint32_t value, int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(value));
    return tokNewText(buf, code);
}

TokenNode* tokNewFormatted(const NumberPair& pair, int code, int base) {
    return tokNewText(numFormat(pair, base).c_str(), code);
}

TokenNode* tokNewNumberText(const TokenNode* node, int code) {
    TokenNode* t = tokNew();
    t->tok = static_cast<uint8_t>(code);
    // A source that is not a number leaves the new token with an empty value.
    if (node && (node->flags & tokNum) && node->value.num) {
        const NumberPair& p = *node->value.num;
        t->value.text = strIntern(numFormat(p, numBestBase(p)).c_str());
    }
    return t;
}

// Never returns null; a number's text is formatted and interned afresh on each call.
const char* tokText(const TokenNode* node) {
    if (!node) return "";
    if (node->flags & tokSym) return node->value.sym ? node->value.sym->name : "";
    if (node->flags & tokNum) {
        if (!node->value.num) return "";
        const NumberPair& p = *node->value.num;
        return strIntern(numFormat(p, numBestBase(p)).c_str());
    }
    return node->value.text ? node->value.text : "";
}

// A push is refused once top reaches wsHeads - 2, so the last head is never used.
bool wsFull() { return pool.top + 1 >= wsHeads - 1; }

void wsPush() {
    if (wsFull()) errFatal(1021, nullptr);
    ++pool.top;
    // The new top head starts empty; any list it held before is dropped without freeing its nodes.
    pool.work[pool.top] = TokenList{};
    ++pool.depth;
}

void wsPop() {
    // Level 0 is never popped; trying is fatal 1019. A plain pop frees nothing, while wsDiscard
    // clears the top list first.
    if (pool.top <= 0) errFatal(1019, nullptr);
    --pool.top;
    --pool.depth;
}

void wsDiscard() {
    tokListClear(wsTop());
    wsPop();
}

void wsReset() {
    // Heads are not cleared and their nodes are not freed.
    pool.top = 0;
    pool.depth = 0;
}

TokenList* wsTop() { return &pool.work[pool.top]; }
// Null at level 0.
TokenList* wsBelow() { return pool.top > 0 ? &pool.work[pool.top - 1] : nullptr; }
int wsDepth() { return pool.depth; }
