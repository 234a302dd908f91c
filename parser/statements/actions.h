// The action table of the grammar: every action a grammar node names, with
// the routine that carries it out.
#pragma once

#include "grammar.h"
#include "reader/pools.h"

// Runs an action on the accepted token (none for the actions of call nodes
// and heads); the answer counts only for predicates.
int actRun(Act action, TokenNode* token);
const char* actName(Act action);
// The statement is abandoned by syntax-error recovery.
void actStatementAbandoned();
// A statement at the top has ended: what it read and no action took (its
// numbers, its work lists) does not reach the next one.
void actStatementEnded();
// Resets the modules the actions work on (per call, and when the parse starts).
void actResetModules();
