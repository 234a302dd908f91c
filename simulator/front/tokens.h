// Token nodes and list heads of the simulator's parser and actions, the list
// operations on them, and the stack of list contexts in which signal lists
// are collected.
#pragma once

#include <cstdint>
#include <span>

// Flag bits of a token node.
constexpr uint8_t tokPositive = 0x01;  // the element is not negated
constexpr uint8_t tokFromList = 0x04;  // the element came from a signal list
constexpr uint8_t tokSignalWord = 0x08;  // a keyword spelled as a signal of the design: a name where one stands

struct SimToken {
    uint8_t flags = 0;
    uint8_t code = 0;
    const char* text = nullptr;  // interned, a table text, or a symbol's name: never owned
    SimToken* next = nullptr;
    // Every live node is on one chain, so the per-call reset frees them all.
    SimToken* liveNext = nullptr;
    SimToken* livePrev = nullptr;
};

struct SimList {
    SimToken* first = nullptr;
    SimToken* last = nullptr;
    int32_t count = 0;
    SimList* liveNext = nullptr;
    SimList* livePrev = nullptr;
};

constexpr int ctxDepth = 20;

void tokReset();  // frees every node and head still live; counters 0, contexts at the base

SimToken* tokNew();          // cleared; out of memory is fatal
void nodeFree(SimToken* node);  // none is ignored
SimToken* tokMake(uint8_t code, const char* text, uint8_t flags = 0);
SimList* tokListNew();
void tokListFreeHead(SimList* list);  // the head only
int tokLiveNodes();
int tokLiveLists();

// All of these ignore a null list.
void tokListPrepend(SimToken* node, SimList* list);
void tokListAppend(SimToken* node, SimList* list);
int tokListIsEmpty(const SimList* list);
void tokListClear(SimList* list);
SimToken* tokListPopFirst(SimList* list);
// Appends src's nodes to dst; afterwards src describes the same joined chain.
void tokListJoin(SimList* dst, SimList* src);
// Puts src's nodes, in order, in front of dst's; src is left empty.
void tokListJoinFront(SimList* dst, SimList* src);
SimList* tokListCopy(const SimList* list);  // texts shared; none for none
// The bits of a number of any width (its bytes, least significant first),
// most significant first, in front of the list: from its highest bit at 1
// on, none for 0.
void tokListPrependBits(SimList* list, std::span<const uint8_t> value, uint8_t zeroCode, uint8_t oneCode);
void tokListPadFront(SimList* list, int count, uint8_t code);
// The names base+index for every index after from up to and including to.
SimList* tokListRange(const char* base, int from, int to, uint8_t code, uint8_t flags);
void tokListClearHead(SimList* list);
void tokListCopyHead(SimList* dst, const SimList* src);

// List contexts: a fixed stack of heads; the current one collects elements.
void ctxPush();
void ctxPop();
SimList* ctxCurrent();
int ctxLevel();  // 0 at the base
