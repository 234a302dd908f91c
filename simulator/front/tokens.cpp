// Token nodes and list heads come one at a time from the heap and are
// counted while live; lists are plain first/last/count heads. The context
// stack is a fixed array of heads with a current pointer.
#include "tokens.h"

#include <new>

#include "chain.h"
#include "errors.h"
#include "messages.h"
#include "strstore.h"
#include "tables.h"

namespace {

// The area text passed with the out-of-memory fatal error raised by tokNew and tokListNew.
constexpr const char* areaTokens = "expanding expression";

// Every node from tokNew and every head from tokListNew sits on a doubly linked live chain, so
// tokReset can free them all; nodes and lists count them. contexts[current] is the active head,
// and index 0 is the base.
struct TokenState {
    SimToken* liveNodes = nullptr;
    SimList* liveLists = nullptr;
    int nodes = 0;
    int lists = 0;
    SimList contexts[ctxDepth];
    int current = 0;
};
TokenState tok;

template <typename T>
void liveLink(T*& head, T* item) {
    item->liveNext = head;
    item->livePrev = nullptr;
    if (head) head->livePrev = item;
    head = item;
}

// The item must be on this chain. Its own live pointers are not cleared.
template <typename T>
void liveUnlink(T*& head, T* item) {
    if (item->livePrev)
        item->livePrev->liveNext = item->liveNext;
    else
        head = item->liveNext;
    if (item->liveNext) item->liveNext->livePrev = item->livePrev;
}

}  // namespace

// Walks both live chains and deletes each entry, then resets all state: counters 0, current 0,
// empty context heads. Any pointer kept elsewhere to a node or head dangles afterwards.
void tokReset() {
    while (tok.liveNodes) {
        SimToken* n = tok.liveNodes;
        tok.liveNodes = n->liveNext;
        delete n;
    }
    while (tok.liveLists) {
        SimList* l = tok.liveLists;
        tok.liveLists = l->liveNext;
        delete l;
    }
    tok = TokenState{};
}

SimToken* tokNew() {
    SimToken* n = new (std::nothrow) SimToken;
    if (!n) errFatal(smMemory, areaTokens);
    liveLink(tok.liveNodes, n);
    ++tok.nodes;
    return n;
}

// Unlinking before delete keeps tokReset from freeing the node a second time.
void nodeFree(SimToken* node) {
    if (!node) return;
    liveUnlink(tok.liveNodes, node);
    --tok.nodes;
    delete node;
}

SimToken* tokMake(uint8_t code, const char* text, uint8_t flags) {
    SimToken* n = tokNew();
    n->code = code;
    n->text = text;
    n->flags = flags;
    return n;
}

SimList* tokListNew() {
    SimList* l = new (std::nothrow) SimList;
    if (!l) errFatal(smMemory, areaTokens);
    liveLink(tok.liveLists, l);
    ++tok.lists;
    return l;
}

void tokListFreeHead(SimList* list) {
    if (!list) return;
    liveUnlink(tok.liveLists, list);
    --tok.lists;
    delete list;
}

int tokLiveNodes() { return tok.nodes; }
int tokLiveLists() { return tok.lists; }

void tokListPrepend(SimToken* node, SimList* list) { chainPrepend(node, list); }
void tokListAppend(SimToken* node, SimList* list) { chainAppend(node, list); }

// A null list yields 0, not 1; only a non-null list without a first node counts as empty.
int tokListIsEmpty(const SimList* list) { return list && !list->first ? 1 : 0; }

void tokListClear(SimList* list) {
    // Each node is freed through nodeFree, and a failure of chainClear is fatal 1006. The head
    // itself survives.
    if (!chainClear(list, nodeFree)) errFatal(1006, saLists);
}

SimToken* tokListPopFirst(SimList* list) { return chainPopFirst(list); }

// After the join, src is overwritten with dst's head, so both describe one chain and freeing nodes
// through either frees them for both. Example: dst 2 nodes, src 3 gives count 5 in both. If src
// was empty, src becomes a copy of dst.
void tokListJoin(SimList* dst, SimList* src) {
    if (!dst || !src) return;
    if (src->first) {
        if (!dst->first) {
            dst->first = src->first;
            dst->last = src->last;
            dst->count = src->count;
        } else {
            dst->last->next = src->first;
            dst->last = src->last;
            dst->count += src->count;
        }
        dst->last->next = nullptr;
    }
    tokListCopyHead(src, dst);
}

// If dst was empty, its last becomes src's last. src's head is cleared, not freed.
void tokListJoinFront(SimList* dst, SimList* src) {
    if (!dst || !src || !src->first) return;
    src->last->next = dst->first;
    dst->first = src->first;
    if (!dst->last) dst->last = src->last;
    dst->count += src->count;
    tokListClearHead(src);
}

SimList* tokListCopy(const SimList* list) {
    if (!list) return nullptr;
    SimList* copy = tokListNew();
    // Nodes are duplicated with their flags; the text pointers are shared.
    for (const SimToken* n = list->first; n; n = n->next) tokListAppend(tokMake(n->code, n->text, n->flags), copy);
    return copy;
}

// Leading zero bits are trimmed first: {0x05} leaves 3 bits. Bit 0 is prepended first, so the list
// reads 1,0,1 before the old nodes. An all-zero value adds nothing.
void tokListPrependBits(SimList* list, std::span<const uint8_t> value, uint8_t zeroCode, uint8_t oneCode) {
    if (!list) return;
    size_t bits = value.size() * 8;
    while (bits > 0 && !((value[(bits - 1) >> 3] >> ((bits - 1) & 7)) & 1)) --bits;
    for (size_t bit = 0; bit < bits; ++bit) {
        const uint8_t code = ((value[bit >> 3] >> (bit & 7)) & 1) ? oneCode : zeroCode;
        tokListPrepend(tokMake(code, lexValueText(code)), list);
    }
}

// Nothing is added when the list already holds count or more nodes.
void tokListPadFront(SimList* list, int count, uint8_t code) {
    if (!list) return;
    while (list->count < count) tokListPrepend(tokMake(code, lexValueText(code)), list);
}

// index advances before use, so from is excluded and to is included. From 0 to 3 gives
// base1..base3, from 3 to 1 gives base2, base1, and from equal to to gives an empty list.
SimList* tokListRange(const char* base, int from, int to, uint8_t code, uint8_t flags) {
    SimList* list = tokListNew();
    const int step = to - from >= 0 ? 1 : -1;
    for (int index = from; index != to;) {
        index += step;
        tokListAppend(tokMake(code, strIntern(strIndexedName(base, index).c_str()), flags), list);
    }
    return list;
}

void tokListClearHead(SimList* list) {
    if (!list) return;
    list->first = list->last = nullptr;
    list->count = 0;
}

void tokListCopyHead(SimList* dst, const SimList* src) {
    if (!dst || !src) return;
    dst->first = src->first;
    dst->last = src->last;
    dst->count = src->count;
}

// Pushing past index ctxDepth-1 (19) is fatal 1015. Only the new head is cleared; nodes it held
// earlier are not freed here.
void ctxPush() {
    if (tok.current == ctxDepth - 1) errFatal(1015, saLists);
    ++tok.current;
    tokListClearHead(&tok.contexts[tok.current]);
}

// Popping at the base is fatal 1014. The popped head keeps its nodes.
void ctxPop() {
    if (tok.current == 0) errFatal(1014, saLists);
    --tok.current;
}

SimList* ctxCurrent() { return &tok.contexts[tok.current]; }
int ctxLevel() { return tok.current; }
