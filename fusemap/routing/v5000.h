// The v5000 routing: product terms in local rows of 80 fuses, which reach
// the signals of the output's own quadrant, and global rows of 184 fuses,
// which reach every signal; a table of 240 macrocell records with the rows
// each owns, its allocation mode, and the configuration word its partners
// write.
#pragma once

#include <cstdint>

#include "road/section.h"

// One macrocell: its pin or node, the rows it has left and where its local
// rows start; quadrant 5 is no quadrant.
struct V5kRecord {
    uint16_t pin, kind;
    uint32_t quadrant, local, global, mode, firstLocal, config;
};

constexpr int v5kLocalWidth = 80;
constexpr int v5kGlobalWidth = 184;

// Per call and per section: the table as delivered.
void v5kReset();
void v5kRestore();

// The first record with the pin, -1 none; its quadrant, 5 for a pin the
// table does not hold.
int v5kFind(int pin);
int v5kQuadrant(int pin);

// Every chain of the section in the order the rows are shared out, then
// the configuration fuses of records 8 to 59.
void v5kRoute(LibraryContext& lib, SectionContext& sec);
// More rows for an output whose terms do not fit its mode.
void v5kAllocate(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry);
void v5kProgramEntry(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry);
// 1 when the term fits a local row. With report false (counting the rows an
// output needs) the quadrant line and error 1008 are left to the term's
// programming, so that each shows once.
int v5kNeedsLocal(LibraryContext& lib, SectionContext& sec, const FrameTerm& term, int owner, bool report = true);
// The first fuse of the owner's next row, local when *local is 1 and one is
// left (else a global one, and *local becomes 0); -1 after error 6.
int64_t v5kTakeRow(LibraryContext& lib, SectionContext& sec, int owner, int* local);
void v5kProgramTerm(LibraryContext& lib, SectionContext& sec, const FrameTerm& term, int owner, int64_t first,
                    int local);
void v5kConfigFuses(LibraryContext& lib);
