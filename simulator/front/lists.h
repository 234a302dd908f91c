// Signal lists as the statements write them (names, indexed names, ranges,
// strings, spacings, groups), collected in the list contexts, and the field
// table of the absolute file's FIELD symbols and the FIELD statements.
#pragma once

#include <string>

#include "tokens.h"

struct FieldEntry {
    std::string name;
    SimList members;  // tokens whose texts are signal names, tokPositive when not negated
    FieldEntry* next = nullptr;
};

void lstListsReset();   // no fields, both negation flags 1, no range pending
void lstParseReset();   // the list state at the start of a parse

// The field of that name, appended when new; an existing one answers with
// error 15 queued (duplicate says which).
FieldEntry* fldNew(const char* name, bool* duplicate = nullptr);
FieldEntry* fldFind(const char* name);
FieldEntry* fldFirst();
