// Term records as the PLA of a minimization run: the row reader that turns
// the rows of the records of one level into text rows for the PLA, the
// builder, and the write-back of the final F into those records.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cubes/pla.h"
#include "termframe.h"

// The records of a section in file order (the driver's work list).
using RecordList = std::span<TermFrame* const>;

// Where the record with a kept exclusive-or (two row groups) stands.
enum class GroupState { None, FirstRead, SecondPending, ReadingSecond };

// Back to no record and no group (the per-call reset).
void bridgeReset();
GroupState bridgeGroupState();
// True when a record has a row that ends a first group; such a record is
// minimized alone, in two runs (first group, then second group).
bool recordHasGroupEnd(const TermFrame& record);

// Sets the row cursor on the record's first row (or, when its second group
// is pending, on that group as it was read) and fills the product-term
// buffer with the owner columns of its first row.
void rowStart(TermFrame& record);
// The next row text of the record: '-' for a column without a literal, '1'
// or '0' for a true or complemented one, a blank, the owner columns, a
// newline. Deleted rows are skipped; false after the last row, or after the
// row that ends the first group.
bool rowNext(std::string& text);

// Sets up the cube structure (the records' columns as inputs, one output
// part per column) and reads the rows of every record of the level, in list
// order, into the PLA's covers. False when no record has that level.
bool plaBuild(Pla* pla, int level, RecordList records);
// False when no record has the level; otherwise the derived cover of the
// PLA's type is computed (R from F and D for type 3), then the PLA's
// variable pairs and output phases applied when it has them.
bool plaFinish(Pla* pla, int level, RecordList records);
// A printed cube as the three vectors of a row (nvar columns): '0' a
// complemented literal, '1' a true one, an output '1' an owner column. A row
// without literals gets the always-true column 1 (column 0 without owners).
// No text: fatal 1002.
void rowToVectors(const char* text, int nvar, uint16_t* var, uint16_t* dat, uint16_t* pol);
// Writes the cubes of F, in cover order, into every record of the level
// whose owner columns they name; records grow or shrink to the rows written.
void coverWriteBack(Pla* pla, int level, RecordList records);
