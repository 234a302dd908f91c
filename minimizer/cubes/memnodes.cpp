// The block registry: two parallel tables by slot (address and size) that
// grow by 256 slots, a stack of the free slots and an open-addressed table
// from address to slot, so that neither an allocation nor a free scans the
// slots or allocates a node of its own. Which free slot an allocation takes
// is not seen outside (only how many slots exist), so the last one freed is
// taken first. Small blocks freed during a run are kept by size and handed
// out again, zero-filled, before the heap is asked; the sweep returns them.
#include "memnodes.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MEM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MEM_POISON(p, n) ((void)(p), (void)(n))
#define MEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Address -> slot, linear probing; a removed entry is closed up by moving
// later entries of its run back, so no tombstones pile up.
class SlotTable {
public:
    void clear() {
        keys.assign(keys.size(), nullptr);
        held = 0;
    }
    int size() const { return held; }
    void insert(void* block, int slot) {
        if (2 * (held + 1) > int(keys.size())) grow();
        size_t i = home(block);
        while (keys[i]) i = (i + 1) & mask();
        keys[i] = block;
        slots[i] = slot;
        held += 1;
    }
    // The slot of block, -1 when the registry does not hold it; removed.
    int take(void* block) {
        if (keys.empty()) return -1;
        size_t i = home(block);
        while (keys[i] && keys[i] != block) i = (i + 1) & mask();
        if (!keys[i]) return -1;
        const int slot = slots[i];
        keys[i] = nullptr;
        held -= 1;
        for (size_t j = (i + 1) & mask(); keys[j]; j = (j + 1) & mask()) {
            const size_t h = home(keys[j]);
            // keys[j] may move into the hole at i when its home does not lie
            // cyclically in (i, j].
            if ((j > i && (h <= i || h > j)) || (j < i && h <= i && h > j)) {
                keys[i] = keys[j];
                slots[i] = slots[j];
                keys[j] = nullptr;
                i = j;
            }
        }
        return slot;
    }
    template <class F> void forEach(F f) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) f(keys[i], slots[i]);
    }

private:
    size_t mask() const { return keys.size() - 1; }
    size_t home(const void* block) const {
        uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(block)) * 0x9E3779B97F4A7C15ull;
        return size_t(x >> 20) & mask();
    }
    void grow() {
        std::vector<void*> oldKeys = std::move(keys);
        std::vector<int> oldSlots = std::move(slots);
        keys.assign(oldKeys.empty() ? 1024 : oldKeys.size() * 2, nullptr);
        slots.assign(keys.size(), 0);
        held = 0;
        for (size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i]) insert(oldKeys[i], oldSlots[i]);
    }
    std::vector<void*> keys;
    std::vector<int> slots;
    int held = 0;
};

// Freed blocks of up to this many bytes (a multiple of 4) are kept for reuse.
constexpr long spareLimit = 1024;

struct MemState {
    std::vector<void*> nodePtr;
    std::vector<long> nodeSize;
    int nodeCount = 0;
    std::vector<int> freeSlots;  // the empty slots below nodeCount, the next one last
    SlotTable slotOf;
    // Freed small blocks by size in 4-byte words, outside the registry (no
    // slot), poisoned for the address sanitizer while they wait.
    std::array<std::vector<void*>, spareLimit / 4 + 1> spare;
};
MemState mem;

void pushFree(int slot) { mem.freeSlots.push_back(slot); }

int popFree() {
    const int slot = mem.freeSlots.back();
    mem.freeSlots.pop_back();
    return slot;
}

bool spareSize(long size) { return size <= spareLimit && size % 4 == 0; }

// A kept block of size bytes (zero-filled when asked); null when there is none.
void* takeSpare(long size, bool zeroed) {
    if (!spareSize(size)) return nullptr;
    std::vector<void*>& list = mem.spare[size_t(size / 4)];
    if (list.empty()) return nullptr;
    void* block = list.back();
    list.pop_back();
    MEM_UNPOISON(block, size_t(size));
    if (zeroed) std::memset(block, 0, size_t(size));
    return block;
}

// Keeps a freed block for reuse, or returns it to the heap.
void releaseBlock(void* block, long size) {
    if (spareSize(size)) {
        try {
            mem.spare[size_t(size / 4)].push_back(block);
            MEM_POISON(block, size_t(size));
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    std::free(block);
}

void freeSpares() {
    for (size_t words = 0; words < mem.spare.size(); ++words) {
        for (void* block : mem.spare[words]) {
            MEM_UNPOISON(block, words * 4);
            std::free(block);
        }
        mem.spare[words].clear();
    }
}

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
    memFreeAll();
    mem = MemState{};
    reserve(256, "Initializing MemNodes - Pointers", "Initializing MemNodes - Sizes");
}

namespace {

// memAlloc and memAllocRaw: the block, zero-filled when asked.
void* allocate(long size, const char* area, bool zeroed) {
    errProgress();
    if (size <= 0) return nullptr;
    int slot;
    if (!mem.freeSlots.empty()) {
        slot = popFree();
    } else {
        slot = mem.nodeCount++;
        if (slot != 0 && slot % 256 == 0)
            reserve(size_t(mem.nodeCount) + 256, "ReAllocating MemNodes - Pointers", "ReAllocating MemNodes - Sizes");
        else if (size_t(slot) >= mem.nodePtr.size())
            reserve(size_t(slot) + 1, "Initializing MemNodes - Pointers", "Initializing MemNodes - Sizes");
    }
    void* block = takeSpare(size, zeroed);
    if (!block) block = zeroed ? std::calloc(1, size_t(size)) : std::malloc(size_t(size));
    if (!block) {
        pushFree(slot);
        errOutOfMemory(area);
    }
    mem.nodePtr[slot] = block;
    mem.nodeSize[slot] = size;
    mem.slotOf.insert(block, slot);
    return block;
}

}  // namespace

void* memAlloc(long size, const char* area) { return allocate(size, area, true); }

void* memAllocRaw(long size, const char* area) { return allocate(size, area, false); }

void* memAllocArray(long count, long size, int* capacity, const char* area) {
    void* block = memAlloc(count * size, area);
    if (capacity) *capacity = int(count);
    return block;
}

void memFree(void* block) {
    if (!block) return;
    const int slot = mem.slotOf.take(block);
    if (slot < 0) return;
    const long size = mem.nodeSize[slot];
    mem.nodePtr[slot] = nullptr;
    mem.nodeSize[slot] = 0;
    pushFree(slot);
    releaseBlock(block, size);
}

void memFreeAll() {
    mem.slotOf.forEach([](void* block, int slot) {
        std::free(block);
        mem.nodePtr[slot] = nullptr;
        mem.nodeSize[slot] = 0;
    });
    mem.slotOf.clear();
    freeSpares();
    // Every slot is free, slot 0 next.
    mem.freeSlots.resize(size_t(mem.nodeCount));
    for (int s = 0; s < mem.nodeCount; ++s) mem.freeSlots[size_t(s)] = mem.nodeCount - 1 - s;
}

int memNodeCount() { return mem.nodeCount; }
int memCapacity() { return int(mem.nodePtr.size()); }
int memBlocksHeld() { return mem.slotOf.size(); }
