// Pass A's memory: pools of token nodes, list heads and symbol entries with
// free lists, the string space, the growable work arrays, the token-list
// operations and the work stack of list heads the grammar actions build on.
// Everything lives for one call: poolInit starts each call from fresh pools.
#pragma once

#include <cstddef>
#include <cstdint>

struct SymbolNode;

// A number with its don't-care bits.
struct NumberPair {
    uint32_t value;
    uint32_t dcmask;
};

// Token flags.
constexpr uint8_t tokPol = 0x01;  // negated
constexpr uint8_t tokSym = 0x02;  // value is a symbol entry
constexpr uint8_t tokOwn = 0x08;  // target record of an equation in VB
constexpr uint8_t tokNum = 0x10;  // value is a number pair
constexpr uint8_t tokRefused = 0x20;  // the grammar gave error 7 at this token

// What a token's value holds: an interned text, a symbol entry (with `sym`),
// a number pair (with `num`: every number token points to its pair, the
// constants 0 and 1 of equations as well), or a keyword's text.
union TokenValue {
    const char* text;
    SymbolNode* sym;
    NumberPair* num;
    uintptr_t word;
};

struct TokenNode {
    uint8_t tok;
    uint8_t flags;
    TokenValue value;
    TokenNode* next;
};

struct TokenList {
    TokenNode* first;
    TokenNode* last;
    uint16_t count;
    uint16_t flags;  // bit 0: bracket handling
    TokenList* nextFree;
};

// One state-machine transition and one range term.
struct SeqTransition {
    uint32_t present;
    uint32_t next;
    SymbolNode* condition;
    TokenList* outputs;
    uint8_t nextKind;
    uint8_t outKind;
};
struct RangeTerm {
    uint32_t mask;
    uint32_t value;
};

constexpr int poolChunkSize = 2000;  // bytes of one string-space chunk
constexpr int poolArrayStep = 50;    // start and growth of the work arrays
constexpr int wsHeads = 30;          // heads of the work stack

// The growable arrays of one call.
struct WorkArrays {
    SymbolNode** targets;
    uint8_t* assigned;
    int targetCap;
    SeqTransition* trans;
    int transCap;
    RangeTerm* terms;
    int termCap;
};
extern WorkArrays poolArrays;

void poolInit();
void poolReset();  // forgets and frees everything of the last call

// The heap the pools draw from; tests replace it to see the halving retry.
using PoolAllocFn = void* (*)(size_t count, size_t size);
void poolSetAllocator(PoolAllocFn fn);  // null: calloc
int poolLiveTokens();                   // decremented by every node tokListClear frees

void poolGrowHeads();
void poolGrowTokens();
void poolGrowSymbols();
// Sizes of the blocks the pools asked for so far in this call (for tests).
int poolBlockCount();
int poolBlockEntries(int index);

TokenNode* tokNew();
void tokFree(TokenNode* node);
TokenList* tokListNew();
void tokListRelease(TokenList* list);
// Symbol entries: the symbol tables' own layout, taken from this pool.
SymbolNode* symAllocEntry();
void symFreeEntry(SymbolNode* entry);
NumberPair* pairNew();

void* strSpaceAlloc(size_t size);
int strSpaceUsed();  // bytes used in the current chunk

void tgtArraysGrow();
void seqTransGrow();
void rngTermsGrow();

// List operations; all of them ignore a null head.
void tokListPrepend(TokenNode* node, TokenList* list);
void tokListAppend(TokenNode* node, TokenList* list);
void tokListAppendChain(TokenNode* chain, TokenList* list);
void tokListJoin(TokenList* dst, TokenList* src);
TokenNode* tokListPopFirst(TokenList* list);
TokenNode* tokListPopLast(TokenList* list);
void tokListClear(TokenList* list);
void tokListFree(TokenList* list);
int tokListIsEmpty(const TokenList* list);
TokenList* tokListCopy(const TokenList* list);
TokenNode* tokCopy(const TokenNode* node);
TokenList* tokListCopyHead(const TokenList* list);
void tokListClearHead(TokenList* list);
void tokListSetNegation(TokenList* list, bool on);
void tokListInterleave(const TokenNode* sep, TokenList* list);
void tokListInsertAfterItems(const TokenNode* sep, int code, TokenList* list);
void tokListInsertBetween(const TokenNode* sep, int a, int b, bool invert, TokenList* list);
void tokListPadFront(TokenList* list, int n, int code);
TokenNode* tokListNthItem(const TokenList* list, int n);
TokenNode* tokListFindValue(const TokenList* list, TokenValue value);
TokenNode* tokListFindCode(const TokenList* list, int code);
void tokListReplaceCode(int oldCode, int newCode, TokenList* list);
TokenList* tokListSelectByMask(const TokenList* list, int n, uint32_t mask, const NumberPair& pair, int sep);
TokenList* tokListSelectByIndex(const TokenList* list, uint32_t mask, const NumberPair& pair, int sep);

// Token constructors.
TokenNode* tokNewKeyword(int code);
TokenNode* tokNewText(const char* text, int code);
TokenNode* tokNewHexText(uint32_t value, int code);
TokenNode* tokNewFormatted(const NumberPair& pair, int code, int base);
TokenNode* tokNewNumberText(const TokenNode* node, int code);
// The text a token stands for: its interned text, its symbol's name, or
// its number in its best base; "" when it has none.
const char* tokText(const TokenNode* node);

// The work stack of list heads.
void wsPush();
bool wsFull();  // a push now would exceed the work stack
void wsPop();
void wsReset();
// Empties the top list and pops it: a statement is done with its list.
void wsDiscard();
TokenList* wsTop();
TokenList* wsBelow();  // the list under the top; null at the bottom
int wsDepth();
