// The declaration readers of pass C: the token reader of the declarations
// file <dir><base>.oed that pass A wrote, the entity table of declare.def
// in the tool directory, and the copier that turns each DECLARE and PROPERTY
// statement into one "#$" directive line of the fitter PLA.
#pragma once

#include <cstdio>
#include <string>

// Token codes besides a character's own code.
namespace oed {
constexpr int end = -1;       // end of file or ^Z
constexpr int word = 257;
constexpr int number = 258;   // a word of digits only
constexpr int kwEnd = 262, kwInstance = 259, kwInternalNet = 260, kwExternalNet = 261, kwInputNet = 263,
              kwInsert = 264, kwXilinx = 265, kwDeclare = 266, kwBlockRep = 267, kwInitTo = 268,
              kwParameter = 269, kwProperty = 270, kwCypress = 271, kwPhilips = 272;
}  // namespace oed

constexpr int dclMaxTable = 20;  // entities pass C reads from declare.def

void oedReset();
// Starts the token reader on a new stream: no token yet, empty texts, line 0.
void oedStart();
// The next token of the stream, also kept as the current one; the text of
// the current token becomes the previous text first.
int oedNextToken(FILE* stream);
// The current token is code: the next one is read. Otherwise error 21 with
// the previous and current texts, and the next token is read all the same.
void oedExpect(int code, FILE* stream);
int oedToken();
const std::string& oedText();
const std::string& oedPrevText();
int oedLine();

// declare.def of the tool directory into the entity table; a missing file
// is fatal 1 with its name.
void dclLoadTable();
// The type of the entity's property (loading the table when it is empty),
// with its count (type 3) in *count; -1 when either is not declared.
int dclFindDeclared(const std::string& entity, const std::string& property, int* count);

struct WriterView;
// The declarations file of the source, named as pass A names it; null when
// there is none.
FILE* fplaOpenOed(const WriterView& view);
// One directive line per statement of the declarations file into the PLA
// stream. A PHILIPS statement gives the DEVICE line: *deviceGiven is set.
void fplaCopyOed(FILE* oedStream, FILE* pla, bool* deviceGiven);
