// The declare.def reader: words, comments, and entities with their property
// lists.
#include "declaredef.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The character with code 26 ends the text in dclReadWord, the same way end of file does.
constexpr int endOfText = 26;

bool isWordChar(int c) { return std::isalnum(c) || c == '&' || c == '_'; }

std::string cutName(const char* word) {
    std::string s = word;
    // Names are stored cut to dclNameLimit characters, and lookups compare exactly, so a longer
    // search name never finds them.
    if (s.size() > static_cast<size_t>(dclNameLimit)) s.resize(dclNameLimit);
    return s;
}

// A decimal word; anything else counts as 0.
int32_t decimal(int code, const char* word) {
    // strtol stops at the first character that is not a digit, so a word like "12ab" gives 12.
    if (code != dclWordCode) return 0;
    return static_cast<int32_t>(std::strtol(word, nullptr, 10));
}

}  // namespace

int dclReadWord(FILE* stream, char* buffer) {
    buffer[0] = '\0';
    int c;
    for (;;) {
        c = std::fgetc(stream);
        if (c == EOF || c == endOfText) return -1;
        if (c == '#') {
            // The comment is skipped up to the newline; a newline leads back to the blank-skipping
            // loop.
            while ((c = std::fgetc(stream)) != EOF && c != '\n' && c != endOfText) {
            }
            if (c == EOF || c == endOfText) return -1;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    }
    // Any other character is returned as its own code, which is below 256, so it can never equal
    // dclWordCode.
    if (!isWordChar(c)) {
        buffer[0] = static_cast<char>(c);
        buffer[1] = '\0';
        return c;
    }
    int n = 0;
    while (c != EOF && isWordChar(c)) {
        if (n < dclWordSize - 1) buffer[n++] = static_cast<char>(c);  // the rest of a long word is dropped
        c = std::fgetc(stream);
    }
    buffer[n] = '\0';
    // The character that ended the word is pushed back, so a ';' right after a word is read by the
    // next call.
    if (c != EOF) std::ungetc(c, stream);
    return dclWordCode;
}

void dclAppendProperty(DclEntity* entity, const DclProperty& property) { entity->properties.push_back(property); }

void dclParseEntities(FILE* stream, int maxEntities, std::vector<DclEntity>* table) {
    char word[dclWordSize];
    while (static_cast<int>(table->size()) < maxEntities) {
        if (dclReadWord(stream, word) < 0) return;
        // The entity is added before its properties, so an entity cut off by the end of the text
        // keeps what was read. The reference stays valid because the table does not grow until the
        // inner loop ends.
        table->push_back(DclEntity{cutName(word), {}});
        DclEntity& entity = table->back();
        if (dclReadWord(stream, word) < 0) return;  // the word after the name is not used
        for (;;) {
            if (dclReadWord(stream, word) < 0) return;
            DclProperty p{cutName(word), 0, 0};
            int code = dclReadWord(stream, word);
            if (code < 0) return;
            p.type = decimal(code, word);
            if (p.type == 3) {
                code = dclReadWord(stream, word);
                if (code < 0) return;
                p.value = decimal(code, word);
            }
            dclAppendProperty(&entity, p);
            code = dclReadWord(stream, word);
            if (code < 0 || code == ';') break;
        }
    }
}

const DclEntity* dclFindEntity(const std::vector<DclEntity>& table, const char* entity) {
    if (!entity) return nullptr;
    // With duplicate names, the first entity in file order is the one found.
    for (const DclEntity& e : table)
        if (e.name == entity) return &e;
    return nullptr;
}

const DclProperty* dclFindProperty(const DclEntity* entity, const char* property) {
    if (!entity || !property) return nullptr;
    for (const DclProperty& p : entity->properties)
        if (p.name == property) return &p;
    return nullptr;
}
