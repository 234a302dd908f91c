// Pass A's writer of the intermediate file VB<id>: per design block the
// header, the header texts, the symbol records in ordinal order and the
// equations, with intermediates substituted and register inputs converted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/symtab.h"
#include "vbfile.h"

// Settings of the call that the written file depends on.
struct VbWriteOptions {
    int defaultMinLevel = 1;  // option m
    int highestMinLevel = 0;  // highest level of the MIN statements of the source
    int defaultDemorgan = 0;  // option k
};

void vbReset();

// Writes VB<id> (template "VBXXXXXX" and the job id) for every block. A
// file that cannot be created is error 1; a failed write is fatal 17.
void vbWriteFile(char* jobId, const VbWriteOptions& options);
// The same into a named file (the job's name, or a test's).
void vbWritePath(const std::string& path, const VbWriteOptions& options);

// The header texts of a block in file order; *missing when an item was
// written as "xxxxxx".
std::vector<std::string> vbHeaderTexts(const SymbolTable* block, bool* missing);
uint16_t vbHeaderTextLength(const SymbolTable* block);
