// The frame builder: walks an output's sum-of-products tree from left to
// right, setting one literal after another into the current term and ending
// a term at every OR, checks that every input may feed the output's array,
// merges terms at levels other than 0, collapses constants, and hands the
// finished frame to the caller. Fields and groups make one row per member;
// derived items get rows of pseudo-literals.
#pragma once

#include <cstdint>
#include <span>

#include "reader/exprpool.h"
#include "library.h"
#include "termframe.h"
#include "expressions/terms.h"

// What the builder reads of the section being converted.
struct FrameSection {
    SymbolEntry* symbols = nullptr;   // the section's entries, indexed by variable
    int nsym = 0;
    int itemCount = 0;                // derived items: columns nsym and up
    const DeviceRecord* device = nullptr;
    bool mode1 = false;
    std::span<const uint16_t> noFeedback;  // bit map by pin: outputs not fed back
    std::span<const uint16_t> sharedCell;  // bit map by cell: claimed by derived items
    // The exclusive-use check of the target's cell; 1 empties the frame.
    int (*exclusive)(SymbolEntry& target) = nullptr;
    // Error 14 for an input the device cannot feed; none: the plain message.
    void (*invalidInput)(const SymbolEntry& input) = nullptr;
};

void frmReset();
void frmSetSection(const FrameSection& section);
// The output's minimization level; terms merge when it is not 0.
void frmSetLevel(int level);
int frmLevel();

enum class FrameWalker { equation, derived };

// Builds one frame for the target, whose own column is `column`: header,
// matrix, the walker's rows (over root for an equation), the exclusive-use
// check, the collapse of constants. polarityChoice sets 0x1000.
TermFrame frmBuild(SymbolEntry& target, int column, FrameWalker walker, ExprNode* root, bool polarityChoice);
int frmTermCount();  // terms added to the frame last built

// The steps (over the frame being built).
void frmInitHeader(BuildFrame& f, const SymbolEntry& target, bool polarityChoice);
void frmEquationTerms(ExprNode* root);
void frmDerivedTerms();
void frmAddNode(ExprNode* node);
void frmSetLiteral(const SymbolEntry* symbol, bool complemented, bool rightField);
void frmSetConstant(bool value);
void frmEndTerm();
