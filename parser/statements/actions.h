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
// Resets the modules the actions work on (per call, and when the parse starts).
void actResetModules();
