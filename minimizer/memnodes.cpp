// The block registry: two parallel tables by slot (address and size) that
// grow by 256 slots, with an index of the free slots and of the addresses
// so that the lowest free slot and a block's slot are found without a scan.
#include "memnodes.h"

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "errors.h"

namespace {

// The registry's state: a slot's address and size sit at the same index of both tables, and slotOf
// maps each held address back to its slots, so memFree finds them without a scan.
struct MemState {
    std::vector<void*> nodePtr;
    std::vector<long> nodeSize;
    int nodeCount = 0;
    std::set<int> freeSlots;        // empty slots below nodeCount
    std::multimap<void*, int> slotOf;  // address -> slots holding it
};
MemState mem;

// Grows both tables to `room` slots, new ones null with size 0; a failed growth is reported with
// the text of the table that failed.
void reserve(size_t room, const char* ptrText, const char* sizeText) {
    try {
        mem.nodePtr.resize(room, nullptr);
    } catch (const std::bad_alloc&) {
        errOutOfMemory(ptrText);
    }
    try {
        mem.nodeSize.resize(room, 0);
    } catch (const std::bad_alloc&) {
        errOutOfMemory(sizeText);
    }
}

}  // namespace

void memInit() {
    // Blocks still held are freed before the state is dropped.
    memFreeAll();
    mem = MemState{};
    reserve(256, "Initializing MemNodes - Pointers", "Initializing MemNodes - Sizes");
}

void* memAlloc(long size, const char* area) {
    errProgress();
    if (size <= 0) return nullptr;
    int slot;
    // The set is ordered, so the lowest emptied slot is reused before a new one is taken.
    if (!mem.freeSlots.empty()) {
        slot = *mem.freeSlots.begin();
        mem.freeSlots.erase(mem.freeSlots.begin());
    } else {
        slot = mem.nodeCount++;
        // Every 256th new slot grows the tables: slot 256 makes nodeCount 257 and the room 513.
        if (slot != 0 && slot % 256 == 0)
            reserve(size_t(mem.nodeCount) + 256, "ReAllocating MemNodes - Pointers", "ReAllocating MemNodes - Sizes");
        else if (size_t(slot) >= mem.nodePtr.size())
            reserve(size_t(slot) + 1, "Initializing MemNodes - Pointers", "Initializing MemNodes - Sizes");
    }
    void* block = std::calloc(1, size_t(size));
    if (!block) {
        // The slot goes back to the free set before the report, so it is not lost.
        mem.freeSlots.insert(slot);
        errOutOfMemory(area);
    }
    mem.nodePtr[slot] = block;
    mem.nodeSize[slot] = size;
    mem.slotOf.emplace(block, slot);
    return block;
}

void* memAllocArray(long count, long size, int* capacity, const char* area) {
    void* block = memAlloc(count * size, area);
    // The capacity is count even when no block is returned.
    if (capacity) *capacity = int(count);
    return block;
}

void memFree(void* block) {
    if (!block) return;
    auto [first, last] = mem.slotOf.equal_range(block);
    // An address the registry does not hold is left alone and not freed.
    if (first == last) return;
    for (auto it = first; it != last; ++it) {
        mem.nodePtr[it->second] = nullptr;
        mem.nodeSize[it->second] = 0;
        mem.freeSlots.insert(it->second);
    }
    mem.slotOf.erase(first, last);
    std::free(block);
}

void memFreeAll() {
    for (auto& [block, slot] : mem.slotOf) {
        std::free(block);
        mem.nodePtr[slot] = nullptr;
        mem.nodeSize[slot] = 0;
    }
    mem.slotOf.clear();
    mem.freeSlots.clear();
    // The tables keep their size and nodeCount stays, so every slot below it becomes free.
    for (int s = 0; s < mem.nodeCount; ++s) mem.freeSlots.insert(s);
}

int memNodeCount() { return mem.nodeCount; }
int memCapacity() { return int(mem.nodePtr.size()); }
int memBlocksHeld() { return int(mem.slotOf.size()); }
