// The intermediate file VB<id> as a whole: a bounded reader of a file and
// its rendering as readable text. The record layout is the shell's
// (vbrecord.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vbrecord.h"

// One design block of a VB file as read back.
struct VbSection {
    PassFileHeader header;
    std::vector<std::string> texts;    // the HeaderTexts
    std::vector<SymbolRecord> symbols;  // pseudo-symbols and symbols, without the end record
    bool endRecord = false;             // the end record was found
    std::vector<TokenRecord> tokens;    // the equations, without the separator
    uint8_t separator = 0;              // .xend or .fini; 0 when the file ended first
};

struct VbContents {
    std::vector<VbSection> sections;
};

// Reads a whole VB file. Every read is bounded by the data: a short or
// malformed file stops the reading with a message in *error (what was read
// so far stays in *out). Returns true when the file was read to its .fini.
bool vbReadFile(std::span<const uint8_t> data, VbContents* out, std::string* error);
bool vbReadPath(const std::string& path, VbContents* out, std::string* error);

// The file as readable text: header fields, header texts, symbols with
// their fields, and each equation as its token stream.
std::string vbFormatText(const VbContents& contents);
// The lines of that text that begin with a word ("sym", "eq", "text"),
// without their indent.
std::string vbTextLines(const std::string& text, const std::string& word);
