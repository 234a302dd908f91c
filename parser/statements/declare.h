// DECLARE and PROPERTY statements and vector comparisons assigned to a
// "cmp" extension: pass A does not compile them but writes them as text
// lines into the declarations file <dir><base>.oed for pass C, and checks
// each DECLARE instance against the entity table of declare.def in the tool
// directory.
#pragma once

#include <cstdio>
#include <string>

#include "declaredef.h"

struct TokenNode;
struct SymbolNode;

constexpr int dclMaxEntities = 10;  // entities pass A reads from declare.def

struct DeclareState {
    FILE* oed = nullptr;          // the declarations file, once created
    std::string oedName;
    std::string entity;           // the current DECLARE entity name
    std::string owner;            // the PROPERTY owner name
    bool lineStart = true;        // the next PROPERTY token starts a line
    bool tableRead = false;
    std::vector<DclEntity> table;
};
const DeclareState& dclState();

void dclReset();
// The end of the pass: flushes and closes the declarations file when open.
// Returns false when the flush or the close failed.
bool dclClose();
// <dir><base>.oed of the source path (slot 5); declare.def in the tool
// directory (slot 1).
std::string dclOedName();
std::string dclDefName();

// declare.def, read once per call at the first DECLARE check; a missing file
// is fatal 1 "could not open:  " with its path.
void dclReadTable();

// The DECLARE actions: entity, instance (a property of the entity, else
// fatal 49), the variable list on the work list (popped), "=", "(", each
// token inside the parentheses, ")" and the closing ";".
void dclEntity(TokenNode* token);
void dclInstance(TokenNode* token);
void dclVars();
void dclInitTo(TokenNode* token);
void dclOpenParen(TokenNode* token);
void dclInitToken(TokenNode* token);
void dclCloseParen(TokenNode* token);
void dclEnd(TokenNode* token);

// The PROPERTY actions: the owner name, every token of the body, the "}".
void propName(TokenNode* token);
void propToken(TokenNode* token);
void propEnd(TokenNode* token);

// The property line of a vector comparison assigned to target.cmp: the
// left side before "==" and the right side after it, from the target's
// expression. The caller releases the expression afterwards.
void dclWriteComparison(const SymbolNode* target);
