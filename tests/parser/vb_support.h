// Support of the symbol-table, VB and register-conversion tests: a fresh
// pass A state per test in its own directory, a device the tables are
// checked against, and builders for the symbols and token lists that the
// grammar actions produce.
#pragma once

#include "testfiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output/vbfile.h"
#include "output/vbwriter.h"
#include "reader/pools.h"
#include "reader/symtab.h"
#include "window.h"

// What the device lookups of the tests answer.
struct FakeDevice {
    std::string part = "p22v10";
    uint8_t flags = 1;
    uint32_t size = 0x1234;
    uint32_t offset = 0x56789A;
    std::map<std::string, int> extCodes = {{"", 0}, {"d", 1}, {"t", 2}, {"j", 3}, {"k", 4}, {"s", 5}, {"r", 6}, {"oe", 7}};
    // Cells by (pin, extension code): their `pol`; pins not listed have none.
    std::map<std::pair<int, int>, int> cells;
    std::set<int> registerLevels = {1, 2, 3, 4, 5};
};

class VbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeDevice device;
    SymbolTable* block = nullptr;
    HWND list = nullptr;
    std::filesystem::path dir, cwd;

    // A new design block that becomes current, with the test device.
    SymbolTable* newBlock(const char* name);
    // A declared signal: name or name.ext, with its pin and type.
    SymbolNode* declare(const std::string& name, int pin, int type = symPin);
    SymbolNode* symbol(const std::string& name);  // inserted quietly
    // target = expr, as the equation actions leave it: variables as symbol
    // tokens (names with '!' for negation and ".ext"), "(" "!(" ")" "#" "&"
    // "$" and the constants 0 and 1, separated by blanks.
    SymbolNode* assign(const std::string& target, const std::string& expr);
    TokenList* tokens(const std::string& expr);
    void headerItem(int code, const char* text);
    void allHeaderItems();  // name, partno, rev, date, designer, company, assembly, loc

    std::vector<std::string> messages();
    // Writes the file and reads it back (asserting that it reads to its end).
    VbContents write(const VbWriteOptions& options = {});
    std::string dump(const VbWriteOptions& options = {});
    std::vector<uint8_t> fileBytes(const std::string& name);
};

std::filesystem::path testData(const std::string& name);
// Lines of a dump that begin with a prefix (after the indent), e.g. "eq".
std::string dumpLines(const std::string& dump, const std::string& prefix);
