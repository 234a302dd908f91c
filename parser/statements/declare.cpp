// DECLARE, PROPERTY and "cmp" comparisons to the declarations file, and the
// check of DECLARE instances against declare.def. Every item written is
// followed by the blank its line format shows; pass C reads the file back
// word by word.
#include "declare.h"

#include <cstring>

#include "errors.h"
#include "files.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "reader/keywords.h"
#include "reader/pools.h"
#include "reader/symtab.h"

namespace {

constexpr int codeCouldNotOpen = 1;
constexpr int codeUnexpectedEnd = 44;
constexpr int codeUnknownEntity = 49;

DeclareState dcl;

const char* slot(int n) {
    const char* s = passArg(n);
    return s ? s : "";
}

FILE* oedStream() {
    if (!dcl.oed) {
        dcl.oedName = dclOedName();
        dcl.oed = fileOpen(dcl.oedName, "wt");
        if (!dcl.oed) errFatal(codeCouldNotOpen, dcl.oedName.c_str());
    }
    return dcl.oed;
}

void write(const char* format, const char* text) {
    if (dcl.oed) std::fprintf(dcl.oed, format, text);
}

// A fixed text in place of the token that stood for it.
void writeFor(TokenNode* token, const char* text) {
    write("%s", text);
    tokFree(token);
}

// A body token that is the end of the source: the statement can never be
// closed, so the pass ends instead of reading the end again and again.
void refuseEndOfFile(const TokenNode* token) {
    if (token && token->tok == tcEndOfFile) errFatal(codeUnexpectedEnd, nullptr);
}

bool isVariable(const TokenNode* t) { return t->tok == tcIdent || t->tok == tcIndexed; }

}  // namespace

const DeclareState& dclState() { return dcl; }

void dclReset() { dcl = DeclareState{}; }

bool dclClose() {
    // After a fatal error the stream is already closed with all the others.
    if (!dcl.oed || !fileIsOpen(dcl.oed)) {
        dcl.oed = nullptr;
        return true;
    }
    bool ok = std::fflush(dcl.oed) == 0;
    ok = fileClose(dcl.oed) == 0 && ok;
    dcl.oed = nullptr;
    return ok;
}

std::string dclOedName() {
    std::string source = slot(argSourcePath);
    return pathMakeName(pathDirPart(source), source, ".oed");
}

std::string dclDefName() { return dclDefPath(slot(argToolDir)); }

void dclReadTable() {
    dcl.tableRead = true;
    dcl.table.clear();
    std::string name = dclDefName();
    FILE* def = fileOpen(name, "r");
    if (!def) errFatal(codeCouldNotOpen, name.c_str());
    dclParseEntities(def, dclMaxEntities, &dcl.table);
    fileClose(def);
}

void dclEntity(TokenNode* token) {
    oedStream();
    dcl.entity = tokText(token);
    write("DECLARE %s ", dcl.entity.c_str());
    tokFree(token);
}

void dclInstance(TokenNode* token) {
    std::string word = tokText(token);
    tokFree(token);
    write("%s :  ", word.c_str());
    if (!dcl.tableRead) dclReadTable();
    const DclEntity* entity = dclFindEntity(dcl.table, dcl.entity.c_str());
    if (!dclFindProperty(entity, word.c_str())) errFatal(codeUnknownEntity, word.c_str());
}

void dclVars() {
    TokenList* vars = wsTop();
    write("%s", "[ ");
    for (const TokenNode* t = vars->first; t; t = t->next) write("%s ", tokText(t));
    write("%s", "] ");
    tokListClear(vars);
    wsPop();
}

void dclInitTo(TokenNode* token) { writeFor(token, "INIT_TO "); }

void dclOpenParen(TokenNode* token) { writeFor(token, "("); }

void dclInitToken(TokenNode* token) {
    refuseEndOfFile(token);
    write("%s ", tokText(token));
    tokFree(token);
}

void dclCloseParen(TokenNode* token) { writeFor(token, ")"); }

void dclEnd(TokenNode* token) { writeFor(token, ";\n"); }

void propName(TokenNode* token) {
    oedStream();
    dcl.owner = tokText(token);
    dcl.lineStart = true;
    tokFree(token);
}

void propToken(TokenNode* token) {
    refuseEndOfFile(token);
    if (dcl.lineStart) {
        write("PROPERTY  %s ", dcl.owner.c_str());
        dcl.lineStart = false;
    }
    write("%s ", tokText(token));
    if (token->tok == tcSemicolon) {
        write("%s", "\n");
        dcl.lineStart = true;
    }
    tokFree(token);
}

void propEnd(TokenNode* token) { writeFor(token, "\n"); }

void dclWriteComparison(const SymbolNode* target) {
    // The comparison is the whole of target.cmp's meaning: without a
    // DECLARE or PROPERTY before it, the file is created here.
    oedStream();
    const TokenList* expr = target->expr;
    const TokenNode* compare = expr ? tokListFindCode(expr, tcCompare) : nullptr;
    int left = 0, right = 0;
    bool onRight = false;
    for (const TokenNode* t = expr ? expr->first : nullptr; t; t = t->next) {
        if (t == compare) onRight = true;
        if (isVariable(t)) ++(onRight ? right : left);
    }
    if (left != right)
        wpMsgPrintf("Warning: Different size of vectors to be compared: %s.%s\n", target->name, symExt(target));

    std::fprintf(dcl.oed, "PROPERTY INTEL @EQ %s.%s = ", target->name, symExt(target));
    std::fprintf(dcl.oed, "[ ");
    const TokenNode* t = expr ? expr->first : nullptr;
    bool afterFirst = false;
    for (; t && t != compare; t = t->next) {
        if (afterFirst) std::fprintf(dcl.oed, ", ");
        std::fprintf(dcl.oed, "%s", tokText(t));
        if (isVariable(t)) afterFirst = true;
    }
    std::fprintf(dcl.oed, " ] == [");
    int matched = 0;
    for (t = compare ? compare->next : nullptr; t; t = t->next) {
        std::fprintf(dcl.oed, "%s", tokText(t));
        if (isVariable(t)) ++matched;
        if (matched < left) std::fprintf(dcl.oed, ", ");
    }
    std::fprintf(dcl.oed, "]\n");
}
