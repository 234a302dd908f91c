// The absolute file <base>.abs that pass C writes for the simulator: its
// header, texts and symbol table (the signal table of a run), the term
// frames read one by one, the field table built from its FIELD symbols, and
// the lookups the other modules make in the signal table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "termframe.h"

// The absolute file of a run, as read.
struct AbsFile {
    FILE* stream = nullptr;
    std::string name;                   // for messages
    long size = 0;                      // bytes of the file
    long pos = 0;                       // bytes read so far
    PassFileHeader header;
    std::string texts;                  // the HeaderTexts block, textlen bytes
    std::vector<SymbolEntry> symbols;   // nsym entries, in file order
    // The FIELD frame of each symbol, attached by the engine's load.
    std::vector<const TermFrame*> fieldFrames;
    int nsym = 0;
};

void absReset();

// Opens the file, reads its header, texts and symbol table; every failure
// is fatal (1 cannot open, 3 a value that does not fit the file, 27 an old
// version, 31 a short read, 33 a pin-bound symbol without a pin).
void absLoad();
// The next term frame of the section: 1 read, 0 at a section or file end.
int absReadFrame(TermFrame& frame);
void absClose();  // the fatal path
// The file name, for messages about its contents.
const std::string& absName();
// A value of the file that does not fit it: fatal 3 with the file name.
[[noreturn]] void absBadFormat();

const AbsFile& absFile();
int absSymbolCount();  // the symbols of the table (the front end reads it through its callouts)
SymbolEntry& absSymbol(int index);           // index checked by the caller
// The whole table, for the model's lookups (which re-bind cells in it).
std::vector<SymbolEntry>& absSymbols();
const char* absDeviceName();                 // `libent`.`part` of the header
const char* absDesignName();
// The index-th NUL-ended string of the header texts; empty past their end.
std::string absHeaderText(int index);
void absAttachField(int symbol, const TermFrame* frame);
const TermFrame* absFieldFrame(int symbol);

// The field table from the FIELD symbols, in symbol order (fatal 1036 for
// one without its frame).
void absBuildFields();

// The signal an ORDER name stands for: the first symbol of that name that
// is an input of the device or an output driving a cell, else the first of
// that name; -1 when there is none.
int absFindSignal(const char* name);
// The feedback partner of every symbol (0 for none).
void absFeedbackPartners(std::vector<int16_t>& table);
// Moves a symbol to the cell of the same macrocell with the given type
// (pirla: to the cell of the same-named symbol with that extension code).
void absRebindCell(int symbol, int type);
// 0 when the two texts are equal once every blank is skipped.
int hdrTextsEqual(const char* a, const char* b);

// The virtual model answers for pirla's lookups: whether a symbol's
// extension has a code in its extension table, whether its signal model has
// routines, its extension code and its input code. Until the model sets
// them, pirla's lookups take the first symbol of the name.
struct AbsVirtualLookups {
    bool (*inputHasCode)(int symbol) = nullptr;
    bool (*hasRoutines)(int symbol) = nullptr;
    int (*extensionCode)(int symbol) = nullptr;
    int (*inputCode)(int symbol) = nullptr;
};
void absSetVirtualLookups(const AbsVirtualLookups& lookups);
