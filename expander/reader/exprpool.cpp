// The node pool (blocks of nodes listed in a memory table, a free chain
// through `right`) and the list-cell pool (blocks never given back during a
// call). Every take and give-back ticks the progress first.
#include "exprpool.h"

#include <cstdlib>

#include "errors.h"

namespace {

// One node block and its item count, chained newest first; poolReset frees the chain and
// nodePoolRelease walks it.
struct MemoryTableEntry {
    ExprNode* block;
    int count;
    MemoryTableEntry* next;
};

// Cell blocks carry no count: their cells come back only one by one through cellDelete or all at
// once through poolReset.
struct CellBlock {
    ListCell* cells;
    CellBlock* next;
};

struct PoolState {
    MemoryTableEntry* table = nullptr;  // newest block first
    ExprNode* freeNodes = nullptr;
    int nodesInUse = 0;
    int blocks = 0;
    CellBlock* cellBlocks = nullptr;
    ListCell* freeCells = nullptr;
    int cellsInUse = 0;
};
PoolState pool;

// Null means calloc; tests install their own through poolSetAllocator.
void* (*allocFn)(size_t, size_t) = nullptr;

// A zero-filled block of `size`-byte items: 1000, then 500, 250, 125, 62
// and finally 1 item.
void* allocBlock(size_t size, int* count, const char* area) {
    // Each size is tried in turn, so a block may hold as few as 1 item; when even that fails the
    // error is fatal.
    static const int tries[] = {poolBlockSize, 500, 250, 125, 62, 1};
    for (int n : tries) {
        if (void* p = poolAlloc(n, size)) {
            *count = n;
            return p;
        }
    }
    errOutOfMemory(area);
}

void growNodes() {
    int count = 0;
    auto* block = static_cast<ExprNode*>(allocBlock(sizeof(ExprNode), &count, "DeMorgan's expansion mem"));
    auto* entry = static_cast<MemoryTableEntry*>(poolAlloc(1, sizeof(MemoryTableEntry)));
    // The block is freed before the fatal error, so it is not left allocated without a table
    // entry.
    if (!entry) {
        std::free(block);
        errOutOfMemory("Memory table");
    }
    *entry = MemoryTableEntry{block, count, pool.table};
    pool.table = entry;
    ++pool.blocks;
    // The chain is empty here: the block's nodes in address order make it.
    for (int i = 0; i + 1 < count; ++i) block[i].right = asField(&block[i + 1]);
    // The last node ends the chain with 0, which asNode reads as null.
    block[count - 1].right = 0;
    pool.freeNodes = block;
}

void growCells() {
    int count = 0;
    auto* cells = static_cast<ListCell*>(allocBlock(sizeof(ListCell), &count, "DeMorgan's expansion and"));
    auto* entry = static_cast<CellBlock*>(poolAlloc(1, sizeof(CellBlock)));
    if (!entry) {
        std::free(cells);
        errOutOfMemory("DeMorgan's expansion and");
    }
    *entry = CellBlock{cells, pool.cellBlocks};
    pool.cellBlocks = entry;
    for (int i = 0; i + 1 < count; ++i) cells[i].next = &cells[i + 1];
    cells[count - 1].next = nullptr;
    pool.freeCells = cells;
}

}  // namespace

void* poolAlloc(size_t count, size_t size) { return allocFn ? allocFn(count, size) : std::calloc(count, size); }
void poolSetAllocator(void* (*alloc)(size_t, size_t)) { allocFn = alloc; }

void poolReset() {
    while (pool.table) {
        MemoryTableEntry* next = pool.table->next;
        std::free(pool.table->block);
        std::free(pool.table);
        pool.table = next;
    }
    while (pool.cellBlocks) {
        CellBlock* next = pool.cellBlocks->next;
        std::free(pool.cellBlocks->cells);
        std::free(pool.cellBlocks);
        pool.cellBlocks = next;
    }
    // Counters and heads go back to zero only after every block has been freed.
    pool = PoolState{};
}

ExprNode* nodeNew() {
    errProgress();
    if (!pool.freeNodes) growNodes();
    ExprNode* n = pool.freeNodes;
    // The successor is read from right before the node is zeroed.
    pool.freeNodes = asNode(n->right);
    *n = ExprNode{};
    ++pool.nodesInUse;
    return n;
}

void nodeDelete(ExprNode* node) {
    // Progress ticks even for a null node.
    errProgress();
    if (!node) return;
    *node = ExprNode{};
    node->right = asField(pool.freeNodes);
    pool.freeNodes = node;
    --pool.nodesInUse;
}

void nodePoolRelease() {
    // Every node of every block is zeroed and rechained, including nodes some tree still points
    // at, so callers must hold no nodes across this call; the block count stays the same.
    if (!pool.table) errOutOfMemory("Can't release a null block");
    ExprNode* head = nullptr;
    ExprNode* tail = nullptr;
    for (MemoryTableEntry* e = pool.table; e; e = e->next) {
        for (int i = 0; i < e->count; ++i) {
            e->block[i] = ExprNode{};
            if (tail) tail->right = asField(&e->block[i]);
            else head = &e->block[i];
            tail = &e->block[i];
        }
    }
    pool.freeNodes = head;
    pool.nodesInUse = 0;
}

int nodesInUse() { return pool.nodesInUse; }
int nodeBlockCount() { return pool.blocks; }

ListCell* cellNew() {
    errProgress();
    if (!pool.freeCells) growCells();
    ListCell* c = pool.freeCells;
    // Like nodeNew: the successor is read before the cell is zeroed.
    pool.freeCells = c->next;
    *c = ListCell{};
    ++pool.cellsInUse;
    return c;
}

void cellDelete(ListCell* cell) {
    errProgress();
    if (!cell) return;
    *cell = ListCell{};
    cell->next = pool.freeCells;
    pool.freeCells = cell;
    --pool.cellsInUse;
}

int cellsInUse() { return pool.cellsInUse; }
