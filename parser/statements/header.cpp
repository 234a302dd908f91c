// Header items of the current design block.
#include "header.h"

#include <string>

#include "errors.h"
#include "library.h"
#include "paths.h"
#include "reader/keywords.h"
#include "reader/lexer.h"
#include "reader/symtab.h"

namespace {

constexpr int codeHeaderDeclared = 21;
constexpr int codeBadHeaderName = 40;

struct HeaderState {
    int code = 0;  // keyword code of the header item being read
};
HeaderState hdr;

// Rev and Revision, Assy and Assembly, Loc and Location are one item each.
int otherName(int code) {
    switch (code) {
    case tcRev: return tcRevision;
    case tcRevision: return tcRev;
    case tcAssy: return tcAssembly;
    case tcAssembly: return tcAssy;
    case tcLoc: return tcLocation;
    case tcLocation: return tcLoc;
    default: return code;
    }
}

TokenNode* findItem(const SymbolTable* block, int code) {
    if (!block || !block->header) return nullptr;
    TokenNode* t = tokListFindCode(block->header, code);
    return t ? t : tokListFindCode(block->header, otherName(code));
}

// The item joins the block's header list unless the block has one already.
void keepItem(TokenNode* t) {
    SymbolTable* block = symCurrentBlock();
    t->tok = static_cast<uint8_t>(hdr.code);
    if (!block || findItem(block, hdr.code)) {
        if (block) errQueue(codeHeaderDeclared, nullptr);
        tokFree(t);
        return;
    }
    if (!block->header) block->header = tokListNew();
    tokListAppend(t, block->header);
}

}  // namespace

void hdrReset() { hdr = HeaderState{}; }

void hdrKeyword(TokenNode* token) {
    hdr.code = token->tok;
    SymbolTable* block = symCurrentBlock();
    if (hdr.code == tcName && findItem(block, tcName)) {
        // The block that ends keeps the device it was read for; without
        // one the intermediate file could not describe it.
        if (!block->device) block->device = libLoadDevice();
        symNewBlock(strIntern("no_name"));
        libSetDeviceName();
    }
    tokFree(token);
    lexPushMode(lexModeHeaderText);
}

void hdrText(TokenNode* token) {
    keepItem(token);
    lexPopMode();
}

void hdrName(TokenNode* token) {
    const char* name = tokText(token);
    if (!*name) {
        errQueue(codeBadHeaderName, nullptr);
        errFatal(-1, nullptr);
    }
    // The block being named still carries "no_name": only another block's
    // name is a duplicate. Names are compared as the files are named after
    // them, so that two blocks never write one JEDEC file; a name that
    // leaves no file name is refused as an empty one.
    const std::string base = pathDesignBase(name);
    bool duplicate = base.empty();
    for (const SymbolTable* t = symFirstBlock(); t && !duplicate; t = t->next)
        duplicate = t != symCurrentBlock() && t->name && pathDesignBase(t->name) == base;
    if (duplicate) {
        errQueue(codeBadHeaderName, name);
        errFatal(-1, nullptr);
    }
    if (SymbolTable* block = symCurrentBlock()) block->name = name;
    hdrText(token);
}

void hdrDevice(TokenNode* token) {
    lexPopMode();
    // The device name is cut and lower-cased in a copy: the text itself is
    // interned and shared.
    std::string text = tokText(token);
    tokFree(token);
    LibraryContext* device = libDeviceItem(text.data());
    if (SymbolTable* block = symCurrentBlock()) block->device = device;
}

void hdrFormat(TokenNode* token) {
    if (SymbolTable* block = symCurrentBlock()) block->format = *tokText(token) ? tokText(token) : nullptr;
    tokFree(token);
    lexPopMode();
}
