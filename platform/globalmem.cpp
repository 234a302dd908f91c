// Block table of the global memory stand-in.
#include "globalmem.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

// Holds a block's zero-filled bytes and the number of GlobalLock calls not yet matched by
// GlobalUnlock; GlobalFree refuses the block while this count is above zero.
struct Block {
    std::vector<unsigned char> bytes;
    unsigned locks = 0;
};

struct GlobalHeap {
    std::map<std::uintptr_t, Block> blocks;
    std::uintptr_t next = 0x10000;
};

GlobalHeap& heap() {
    // The table is allocated once and never deleted, so lookups still work while other static
    // objects are destroyed at exit.
    static auto* h = new GlobalHeap;  // lives for the process
    return *h;
}

Block* find(HGLOBAL mem) {
    auto it = heap().blocks.find(reinterpret_cast<std::uintptr_t>(mem));
    return it == heap().blocks.end() ? nullptr : &it->second;
}

constexpr std::size_t maxBlock = std::size_t(1) << 30;

}  // namespace

HGLOBAL GlobalAlloc(unsigned, std::size_t bytes) {
    if (bytes == 0 || bytes > maxBlock) return nullptr;
    // Handles step by 4; after the wrap below, ids still held by live blocks are skipped, so two
    // blocks never share a handle.
    std::uintptr_t id = heap().next;
    heap().next += 4;
    if (heap().next > 0x7FFFFFF0) heap().next = 0x10000;  // stays a positive 32-bit value
    while (heap().blocks.count(id)) id += 4;
    heap().blocks[id].bytes.assign(bytes, 0);
    return reinterpret_cast<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL mem) {
    Block* b = find(mem);
    if (!b) return nullptr;
    ++b->locks;
    return b->bytes.data();
}

bool GlobalUnlock(HGLOBAL mem) {
    Block* b = find(mem);
    if (!b || b->locks == 0) return false;
    // Example: after two locks, two unlocks return true and then false; a third unlock finds zero
    // locks and also returns false.
    return --b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    auto it = heap().blocks.find(reinterpret_cast<std::uintptr_t>(mem));
    if (it == heap().blocks.end() || it->second.locks > 0) return mem;
    heap().blocks.erase(it);
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL mem) {
    Block* b = find(mem);
    return b ? b->bytes.size() : 0;
}

unsigned GlobalLockCount(HGLOBAL mem) {
    Block* b = find(mem);
    return b ? b->locks : 0;
}
