// The tree transformations before an output is flattened: the negation
// push-down (DeMorgan on every complemented node), the exclusive-or
// treatment (kept for a cell with an exclusive-or, otherwise expanded), the
// compaction that refolds leaf operands, and the per-equation driver.
#pragma once

#include "reader/exprpool.h"
#include "library.h"
#include "termframe.h"

void dmReset();

// Whether the output's exclusive-or may be kept: the target has a
// product-term cell and, in mode 1, option kx was given, otherwise the
// cell's byte 33 (`xorterms`) is not 0.
bool dmKeepXor(const SymbolEntry& target, const DeviceRecord& device, bool mode1, bool xorKeep);

// The driver over the tree at root (rewritten in place): push-down, the keep
// mark on a root exclusive-or when keep, the exclusive-or treatment, and the
// flattening of every AND above an OR, children first.
void dmExpand(ExprNode* root, bool keep);
// The push-down, the keep mark and the exclusive-or treatment alone.
void dmTransform(ExprNode* root, bool keep);

void dmPushNegation(ExprNode* node);
// Complements a node and pushes the negation down through it.
ExprNode* dmToggle(ExprNode* node);
// Flips the complement bit only.
void dmFlip(ExprNode* node);
void dmXor(ExprNode* node);
void dmExpandXor(ExprNode* node);
void dmCompact(ExprNode* node);
