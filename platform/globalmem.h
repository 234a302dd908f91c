// Global memory blocks: movable blocks known by a handle, locked to be read or
// written. Handles are small numbers (they fit a 32-bit record field) looked
// up in one table, so a stale or made-up handle is refused, never followed.
#pragma once

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of bytes (always zero-filled here); null when bytes is 0 or
// too large.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's first byte, with its lock count raised; null for an unknown
// handle.
void* GlobalLock(HGLOBAL mem);
// Lowers the lock count; true while the block stays locked.
bool GlobalUnlock(HGLOBAL mem);
// Null on success; the handle itself for an unknown or still locked block.
HGLOBAL GlobalFree(HGLOBAL mem);
// The block's size in bytes, 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL mem);
// Its lock count, 0 for an unknown handle.
unsigned GlobalLockCount(HGLOBAL mem);
