// Pass A's modules called directly, without the grammar: fresh pools and
// symbol tables for every test, the argument slots a test names, token
// lists built from and rendered as text, and the queued messages read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "output.h"
#include "pass.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/pools.h"
#include "reader/symtab.h"
#include "statements/declare.h"
#include "statements/ranges.h"
#include "statements/table.h"
#include "testfiles.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class StreamUnit : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vorn-unit-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setSlots(dir.string() + "/", (dir / "design.pld").string());
        errReset();
        wpSetMode(1);
        symReset();
        numReset();
        rngReset();
        tblReset();
        dclReset();
        poolInit();
        symNewBlock("no_name");
    }
    void TearDown() override {
        dclClose();
        errQueueClear();
        poolReset();
        fs::remove_all(dir);
    }

    void setSlots(const std::string& toolDir, const std::string& source) {
        slots = {"VORNA", toolDir, "vorn.dl", "123456", "p22v10", source, "", "", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        passCopyArgs(argv.data());
    }

    // A token as the token fetch makes it: keywords and operators by their
    // table, numbers as code 82, words ending in a digit as code 83.
    static TokenNode* token(const std::string& text) {
        if (const KeywordEntry* k = lexFindKeyword(text.c_str())) return tokNewText(k->text, k->code);
        if (const KeywordEntry* k = lexFindInTable(lexOperators, lexOperatorCount, text.c_str()))
            return tokNewText(k->text, k->code);
        if (std::isdigit(static_cast<unsigned char>(text[0]))) return tokNewText(text.c_str(), tcNumber);
        if (std::isdigit(static_cast<unsigned char>(text.back()))) return tokNewText(text.c_str(), tcIndexed);
        return tokNewText(text.c_str(), tcIdent);
    }

    // A variable list as the variable actions leave it: "!x" negated, ".ext"
    // an extension marker after the variable before it.
    static TokenList* vars(std::initializer_list<std::string> items) {
        TokenList* l = tokListNew();
        for (std::string s : items) {
            if (s[0] == '.') {
                tokListAppend(tokNewText(s.c_str() + 1, tcExtMarker), l);
                continue;
            }
            bool neg = s[0] == '!';
            TokenNode* t = token(neg ? s.substr(1) : s);
            if (neg) t->flags |= tokPol;
            tokListAppend(t, l);
        }
        return l;
    }
    // Fills the work stack's top list as the vars sub-grammar would.
    static void pushVars(std::initializer_list<std::string> items) {
        wsPush();
        TokenList* l = vars(items);
        tokListJoin(wsTop(), l);
        tokListClearHead(l);
        tokListRelease(l);
    }

    // A number-list entry read in a bit context: code 98, or 96/97 for the
    // two ends of a range ("lo..hi"), in the given base.
    static void numbers(std::initializer_list<std::string> entries, int base = tcHex) {
        numSetBitContext(true);
        for (const std::string& e : entries) {
            size_t dots = e.find("..");
            numSetBase(base);
            if (dots == std::string::npos) {
                numListItem(tokNewText(e.c_str(), tcNumber));
            } else {
                numListItem(tokNewText(e.substr(0, dots).c_str(), tcNumber));
                numSetBase(base);
                numListRange(tokNewText(e.substr(dots + 2).c_str(), tcNumber));
            }
        }
    }

    // Tokens as text, separated by blanks; a negated token shows "!".
    static std::string text(const TokenList* l) {
        std::string s;
        for (const TokenNode* t = l ? l->first : nullptr; t; t = t->next) {
            if (!s.empty()) s += ' ';
            if (t->flags & tokPol) s += '!';
            s += tokText(t);
        }
        return s;
    }
    static std::string textAndFree(TokenList* l) {
        std::string s = text(l);
        tokListFree(l);
        return s;
    }

    // The queued messages of the current line (without the caret line), and
    // the queue emptied.
    static Lines queued() {
        Lines out;
        FILE* f = std::tmpfile();
        errFlushQueue(f);
        errQueueClear();
        std::rewind(f);
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) {
            std::string l = buf;
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (l.rfind("    ", 0) == 0) continue;
            out.push_back(l);
        }
        std::fclose(f);
        return out;
    }


    std::vector<std::string> slots;
    fs::path dir;
};
