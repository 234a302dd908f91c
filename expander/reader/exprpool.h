// Expression nodes and list cells of pass B: the node record, the node pool
// with its block table and wholesale release, and the pool of list cells the
// tree passes collect nodes and terms in. Both pools tick the progress.
#pragma once

#include <cstddef>
#include <cstdint>

struct SymbolEntry;

// One node of an expression tree. `left` and `right` hold a child node, a
// folded literal's SymbolEntry or a folded constant (0 or 1), as the node's
// code says; they are pointer-sized so either fits.
struct ExprNode {
    uint8_t code = 0;
    uint8_t nflags = 0;   // bit 0 complemented, 0x20 keep this exclusive-or
    uintptr_t left = 0;
    uintptr_t right = 0;
};

constexpr uint8_t nfNegated = 0x01;
constexpr uint8_t nfKeepXor = 0x20;

inline ExprNode* asNode(uintptr_t field) { return reinterpret_cast<ExprNode*>(field); }
inline SymbolEntry* asSymbol(uintptr_t field) { return reinterpret_cast<SymbolEntry*>(field); }
inline uintptr_t asField(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A list cell: an item and the next cell.
struct ListCell {
    uintptr_t item = 0;
    ListCell* next = nullptr;
};

constexpr int poolBlockSize = 1000;  // nodes or cells of a first try; halved on failure

// Gives every block back: the start of a call.
void poolReset();

// A node with every field 0, taken from the free chain (a new block when
// the chain is empty). Fatal 17 "DeMorgan's expansion mem" when not even one
// node can be had.
ExprNode* nodeNew();
// Puts a node back at the head of the free chain; a null node is ignored.
void nodeDelete(ExprNode* node);
// Every node of every block is free again (after an equation whose tree
// left nodes taken). Fatal 17 "Can't release a null block" without blocks.
void nodePoolRelease();
int nodesInUse();
int nodeBlockCount();

ListCell* cellNew();
void cellDelete(ListCell* cell);
int cellsInUse();

// Tests: the allocator of blocks and tables (calloc when null).
void poolSetAllocator(void* (*alloc)(size_t count, size_t size));
// The allocator the pools and the parse stacks use.
void* poolAlloc(size_t count, size_t size);
