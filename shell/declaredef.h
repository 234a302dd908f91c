// The entity table of declare.def: its word reader and the loader of the
// entities with their properties. Free of pass state, so that pass A, which
// checks declarations, and pass C, which copies them, read the file alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int dclWordSize = 80;   // word buffer, terminating zero included
constexpr int dclNameLimit = 23;  // characters pass A keeps of an entity or property name
constexpr int dclWordCode = 256;  // dclReadWord: a word is in the buffer

struct DclProperty {
    std::string name;
    int32_t type;
    int32_t value;     // only for type 3 (the number of variables), else 0
};

struct DclEntity {
    std::string name;
    std::vector<DclProperty> properties;  // in file order
};

// The next word of the stream: dclWordCode with the word in buffer (a run of
// letters, digits, '&' and '_', cut to dclWordSize - 1 characters), the
// character itself for any other character (also in buffer), or -1 at the
// end of the text (end of file or the character 26). Blanks, tabs and
// newlines separate words; '#' starts a comment to the end of the line.
int dclReadWord(FILE* stream, char* buffer);
// The same with the word kept whole.
int dclReadWordText(FILE* stream, std::string* word);

// declare.def in the tool directory; a directory without its closing
// separator gets one ('/' counts as well as '\\'), an empty one is the
// current directory.
std::string dclDefPath(const std::string& toolDir);

void dclAppendProperty(DclEntity* entity, const DclProperty& property);

// Reads at most maxEntities entities: for each its name, one word that is
// not used, then properties (name, type, value only for type 3) each
// followed by a separator: ';' ends the entity, anything else announces the
// next property. The end of the text ends the table, also inside an entity
// (what was read of it stays). Names are cut to dclNameLimit characters
// unless wholeNames.
void dclParseEntities(FILE* stream, int maxEntities, std::vector<DclEntity>* table, bool wholeNames = false);

// The entity of that name and its property of that name (exact comparison);
// null when either is missing. A name longer than the table's names never
// matches.
const DclEntity* dclFindEntity(const std::vector<DclEntity>& table, const char* entity);
const DclProperty* dclFindProperty(const DclEntity* entity, const char* property);
