// The declare.def reader: words, comments, and entities with their property
// lists.
#include "declaredef.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int endOfText = 26;

// A word is a run of letters, digits, '&' and '_'; any other character is a token of one
// character.
bool isWordChar(int c) { return std::isalnum(c) || c == '&' || c == '_'; }

// A decimal word; anything else counts as 0.
int32_t decimal(int code, const std::string& word) {
    if (code != dclWordCode) return 0;
    return static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10));
}

}  // namespace

// Skips blanks and '#' comments up to the end of the line. A character outside words comes back as
// its own code, with itself as the word; a word comes back as dclWordCode. The end of the stream
// or the end-of-text character gives -1, even inside a comment.
int dclReadWordText(FILE* stream, std::string* word) {
    word->clear();
    int c;
    for (;;) {
        c = std::fgetc(stream);
        if (c == EOF || c == endOfText) return -1;
        if (c == '#') {
            while ((c = std::fgetc(stream)) != EOF && c != '\n' && c != endOfText) {
            }
            if (c == EOF || c == endOfText) return -1;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    }
    if (!isWordChar(c)) {
        word->assign(1, static_cast<char>(c));
        return c;
    }
    while (c != EOF && isWordChar(c)) {
        *word += static_cast<char>(c);
        c = std::fgetc(stream);
    }
    // The character after the word is pushed back so the next call reads it, e.g. the ';' that
    // ends a property list.
    if (c != EOF) std::ungetc(c, stream);
    return dclWordCode;
}

int dclReadWord(FILE* stream, char* buffer) {
    std::string word;
    const int code = dclReadWordText(stream, &word);
    // The buffer must hold dclWordSize bytes, the terminator included.
    if (word.size() > static_cast<size_t>(dclWordSize - 1)) word.resize(dclWordSize - 1);  // the rest is dropped
    std::memcpy(buffer, word.c_str(), word.size() + 1);
    return code;
}

std::string dclDefPath(const std::string& toolDir) {
    std::string dir = toolDir;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
    return dir + "declare.def";
}

void dclAppendProperty(DclEntity* entity, const DclProperty& property) { entity->properties.push_back(property); }

// Reads an entity name, one more word, then properties. Each property is a name, a type and, for
// type 3 only, a value, followed by one word that is ';' at the entity's end. E.g. "gate : size 3
// 40 , tag 1 ;" gives gate with size (type 3, value 40) and tag (type 1).
void dclParseEntities(FILE* stream, int maxEntities, std::vector<DclEntity>* table, bool wholeNames) {
    auto name = [&](std::string s) {
        if (!wholeNames && s.size() > static_cast<size_t>(dclNameLimit)) s.resize(dclNameLimit);
        return s;
    };
    std::string word;
    while (static_cast<int>(table->size()) < maxEntities) {
        if (dclReadWordText(stream, &word) < 0) return;
        // The entity joins the table before its properties are read, so a stream that ends midway
        // keeps it with what was read.
        table->push_back(DclEntity{name(word), {}});
        DclEntity& entity = table->back();
        if (dclReadWordText(stream, &word) < 0) return;  // the word after the name is not used
        for (;;) {
            if (dclReadWordText(stream, &word) < 0) return;
            DclProperty p{name(word), 0, 0};
            int code = dclReadWordText(stream, &word);
            if (code < 0) return;
            p.type = decimal(code, word);
            if (p.type == 3) {
                code = dclReadWordText(stream, &word);
                if (code < 0) return;
                p.value = decimal(code, word);
            }
            dclAppendProperty(&entity, p);
            code = dclReadWordText(stream, &word);
            if (code < 0 || code == ';') break;
        }
    }
}

// Returns the first exact, case-sensitive match, as a pointer into the vector that holds only
// until the table grows.
const DclEntity* dclFindEntity(const std::vector<DclEntity>& table, const char* entity) {
    if (!entity) return nullptr;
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
