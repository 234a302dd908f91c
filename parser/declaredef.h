// The entity table of declare.def: its word reader and the loader of the
// entities with their properties. Free of pass state, so that every pass
// that checks or copies declarations reads the file the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int dclWordSize = 80;   // word buffer, terminating zero included
constexpr int dclNameLimit = 23;  // characters kept of an entity or property name
constexpr int dclWordCode = 256;  // dclReadWord: a word is in the buffer

struct DclProperty {
    std::string name;  // at most dclNameLimit characters
    int32_t type;
    int32_t value;     // only for type 3 (the number of variables), else 0
};

struct DclEntity {
    std::string name;  // at most dclNameLimit characters
    std::vector<DclProperty> properties;  // in file order
};

// The next word of the stream: dclWordCode with the word in buffer (a run of
// letters, digits, '&' and '_', cut to dclWordSize - 1 characters), the
// character itself for any other character (also in buffer), or -1 at the
// end of the text (end of file or the character 26). Blanks, tabs and
// newlines separate words; '#' starts a comment to the end of the line.
int dclReadWord(FILE* stream, char* buffer);

void dclAppendProperty(DclEntity* entity, const DclProperty& property);

// Reads at most maxEntities entities: for each its name, one word that is
// not used, then properties (name, type, value only for type 3) each
// followed by a separator: ';' ends the entity, anything else announces the
// next property. The end of the text ends the table, also inside an entity
// (what was read of it stays).
void dclParseEntities(FILE* stream, int maxEntities, std::vector<DclEntity>* table);

// The entity of that name and its property of that name (exact comparison);
// null when either is missing. A name longer than dclNameLimit never matches.
const DclEntity* dclFindEntity(const std::vector<DclEntity>& table, const char* entity);
const DclProperty* dclFindProperty(const DclEntity* entity, const char* property);
