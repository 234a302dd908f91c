// The absolute file <base>.abs that pass C writes for the simulator: its
// header, texts and symbol table, the term frames, and the field table
// built from its FIELD symbols.
#pragma once

void absReset();
void absBuildFields();
void absClose();  // the fatal path
