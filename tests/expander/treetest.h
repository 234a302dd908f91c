// Pass B's tree modules called directly: a section of symbols a to h, token
// streams written as short texts, trees rendered compactly, and every test
// starting from empty pools with the output in a list box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/exprpool.h"
#include "termframe.h"
#include "vbrecord.h"
#include "window.h"

// Token records of an expression text: a-h variables (symbols 2-9), 0 and 1
// constants, & AND, # OR, $ XOR, ( ), ! before a variable, a constant or a
// group complements it; ` ` separates; the end record is appended.
std::vector<TokenRecord> tokensOf(const std::string& text);

// A tree as text: families as AND6(l,r), OR51(...), XOR27(...); a folded or
// leaf literal as a or !a; constants as 0 and 1 by their meaning; NOT79(x),
// NOT80(a)...; a member chain as M(c)->M(b)->a. A kept exclusive-or is
// marked with a trailing "k", a complemented node with a leading "~".
std::string treeText(const ExprNode* n);

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the tree of an expression for the target (symbol 10 by default).
    ExprNode* build(const std::string& text, int targetType = 2);
    // Feeds the records and answers the root (null when the end never came).
    ExprNode* feed(const std::vector<TokenRecord>& tokens, int targetType = 2);
    // The list-box lines written since the last call.
    std::string output();

    std::vector<SymbolEntry> symbols;
    HWND list = nullptr;
};
