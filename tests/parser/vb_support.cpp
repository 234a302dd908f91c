// The test fixture of the symbol-table and VB tests and its fake device.
#include "vb_support.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "errors.h"
#include "output.h"
#include "pass.h"
#include "reader/keywords.h"

namespace fs = std::filesystem;

namespace {

// The opaque context handed to every lookup is the fixture's own FakeDevice; newBlock stores
// &device in each table, so every lookup below reads whatever the current test has put into
// `device`.
const FakeDevice* of(const LibraryContext* c) { return reinterpret_cast<const FakeDevice*>(c); }

// A null context answers with a null part name rather than being dereferenced.
const char* partName(const LibraryContext* c) { return c ? of(c)->part.c_str() : nullptr; }

// Copies the part into the caller's 17-byte buffer, which snprintf truncates to 16 characters plus
// the terminator. A null context returns false and leaves all four outputs unwritten.
bool dirEntry(const LibraryContext* c, char part[17], uint8_t* flags, uint32_t* size, uint32_t* offset) {
    if (!c) return false;
    std::snprintf(part, 17, "%s", of(c)->part.c_str());
    *flags = of(c)->flags;
    *size = of(c)->size;
    *offset = of(c)->offset;
    return true;
}

// An extension missing from extCodes answers -1. For example, "oe" gives 7, "" gives 0 for a bare
// name, and "x" gives -1.
int extensionCode(const LibraryContext* c, const char* ext) {
    auto it = of(c)->extCodes.find(ext);
    return it == of(c)->extCodes.end() ? -1 : it->second;
}

// Cell indexes are positions in the map; their `pol` is the map's value.
int findCell(const LibraryContext* c, int pin, int type) {
    // Counts positions in the ordered map, which sorts by pin and then by extension code. For
    // example, with cells {(3,0):1, (5,7):0}, findCell(5,7) walks past (3,0) and returns 1.
    int i = 0;
    for (const auto& [key, pol] : of(c)->cells) {
        if (key == std::make_pair(pin, type)) return i;
        ++i;
    }
    return -1;
}

// Reaches the cell by position, so `cell` must be an index that findCell returned, from 0 to
// cells.size() - 1, and not its -1.
int cellPolarity(const LibraryContext* c, int cell) {
    auto it = of(c)->cells.begin();
    std::advance(it, cell);
    return it->second;
}

// Kind 0 counts as present whatever registerLevels holds. Any other kind is present only if it is
// in the set, which holds 1 to 5 by default.
bool hasRegisterType(const LibraryContext* c, int kind) { return kind == 0 || of(c)->registerLevels.count(kind); }

// Aggregate initialisation fills the lookup table's members in declaration order, so this list
// follows SymDeviceLookups' field order.
const SymDeviceLookups fakeLookups = {partName, dirEntry, extensionCode, findCell, cellPolarity, hasRegisterType};

// An argv-style array: nine pointers into argTexts followed by a null terminator. The strings are
// non-const, so data() yields the writable char* that passCopyArgs takes.
char* argSlots[10];
std::string argTexts[9] = {"", "tools", "lib", "123456", "&", "src.pld", "", "", "0"};

}  // namespace

// The steps run in this order: the device goes back to its defaults, so cells set by one test do
// not leak into the next. The working directory changes before any pass state is reset. The
// lookups are installed after symReset. Finally a "no_name" block becomes current.
void VbTest::SetUp() {
    device = FakeDevice{};
    cwd = fs::current_path();
    // Pid, suite and test name keep the directories of parallel runs and of different tests apart.
    // remove_all first clears anything left under the same name.
    dir = fs::temp_directory_path() /
          ("vorn-vb-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    // The slots are repointed on every SetUp because argTexts is global and may have been changed
    // through the pointers by a previous test.
    for (int i = 0; i < 9; ++i) argSlots[i] = argTexts[i].data();
    argSlots[9] = nullptr;
    // messages() reads this list box back.
    list = CreateListBox();
    wpSetWindow(list);
    errReset();
    passReset();
    passCopyArgs(argSlots);
    poolInit();
    symReset();
    vbReset();
    symSetDeviceLookups(&fakeLookups);
    block = newBlock("no_name");
}

// The pools are reset and the list box destroyed. Then the original directory is restored before
// the temporary one is removed, so the test never removes its own working directory.
void VbTest::TearDown() {
    poolReset();
    DestroyWindow(list);
    fs::current_path(cwd);
    fs::remove_all(dir);
}

// Makes the new table current, so later symbol, declare, assign and headerItem calls go into it.
SymbolTable* VbTest::newBlock(const char* name) {
    SymbolTable* t = symNewBlock(strIntern(name));
    t->device = reinterpret_cast<LibraryContext*>(&device);
    t->header = tokListNew();
    block = t;
    return t;
}

namespace {
std::pair<std::string, std::string> split(const std::string& name) {
    // For example, "a.oe" splits into {"a", "oe"}, ".d" into {".d", ""}, and "x.y.z" into {"x",
    // "y.z"}.
    size_t dot = name.find('.', 1);  // a leading '.' belongs to the name
    if (dot == std::string::npos) return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}
}  // namespace

SymbolNode* VbTest::symbol(const std::string& name) {
    auto [n, e] = split(name);
    return symInsert(n.c_str(), e.c_str(), true, block);
}

// Pin and type are narrowed to 16 and 8 bits, so larger values wrap.
SymbolNode* VbTest::declare(const std::string& name, int pin, int type) {
    SymbolNode* s = symbol(name);
    s->pin = static_cast<uint16_t>(pin);
    s->type = static_cast<uint8_t>(type);
    return s;
}

TokenList* VbTest::tokens(const std::string& expr) {
    TokenList* list = tokListNew();
    std::istringstream words(expr);
    // Words are split on whitespace only, so "a&b" would become a single symbol; operators need
    // blanks around them.
    for (std::string w; words >> w;) {
        TokenNode* t = tokNew();
        if (w == "(" || w == "!(") {
            t->tok = tcOpenParen;
            t->flags = w == "!(" ? tokPol : 0;
        } else if (w == ")") {
            t->tok = tcCloseParen;
        } else if (w == "#") {
            t->tok = tcOr;
        } else if (w == "&") {
            t->tok = tcAnd;
        } else if (w == "$") {
            t->tok = tcXor;
        } else if (w == "0" || w == "1") {
            t->tok = tcNumber;
            t->flags = tokNum;
            t->value.num = pairNew();
            *t->value.num = NumberPair{w == "1" ? 1u : 0u, 0};
        } else {
            // A leading '!' is stripped from the name and kept as tokPol on the token. Every
            // referenced symbol gets symRhsv.
            const bool neg = w[0] == '!';
            SymbolNode* s = symbol(neg ? w.substr(1) : w);
            s->flags |= symRhsv;
            // A symbol whose stored name ends in a digit becomes tcIndexed, for example "a0"; "a"
            // becomes tcIdent.
            t->tok = std::isdigit(static_cast<unsigned char>(s->name[std::strlen(s->name) - 1])) ? tcIndexed : tcIdent;
            t->flags = tokSym | (neg ? tokPol : 0);
            t->value.sym = s;
        }
        // Parentheses and operator tokens carry their keyword text. Symbol tokens keep value.sym
        // and number tokens keep value.num.
        if (t->tok != tcIdent && t->tok != tcIndexed && !(t->flags & tokNum)) t->value.text = lexKeywordText(t->tok);
        tokListAppend(t, list);
    }
    return list;
}

// The target gets symLhsv, while the symbols in the expression get symRhsv through tokens().
SymbolNode* VbTest::assign(const std::string& target, const std::string& expr) {
    SymbolNode* s = symbol(target);
    s->flags |= symLhsv;
    s->expr = tokens(expr);
    return s;
}

void VbTest::headerItem(int code, const char* text) {
    TokenNode* t = tokNew();
    t->tok = static_cast<uint8_t>(code);
    t->value.text = strIntern(text);
    tokListAppend(t, block->header);
}

void VbTest::allHeaderItems() {
    headerItem(tcName, "demo");
    headerItem(tcPartno, "P1");
    headerItem(tcRev, "01");
    headerItem(tcDate, "1/1/90");
    headerItem(tcDesigner, "ann");
    headerItem(tcCompany, "acme");
    headerItem(tcAssembly, "board");
    headerItem(tcLoc, "u1");
}

std::vector<std::string> VbTest::messages() { return ListBoxLines(list); }

// Writes VBtest into the temporary working directory and reads it back. A failed read is a
// non-fatal expectation that shows the reader's error, and whatever contents were read are still
// returned.
VbContents VbTest::write(const VbWriteOptions& options) {
    vbWritePath("VBtest", options);
    VbContents contents;
    std::string error;
    EXPECT_TRUE(vbReadPath("VBtest", &contents, &error)) << error;
    return contents;
}

std::string VbTest::dump(const VbWriteOptions& options) { return vbFormatText(write(options)); }

// Reads the whole file unconverted. A missing file fails to open, so the iterator starts at its
// end and the result is empty.
std::vector<uint8_t> VbTest::fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

fs::path testData(const std::string& name) { return fs::path(VB_TEST_DATA) / name; }

std::string dumpLines(const std::string& dump, const std::string& prefix) { return vbTextLines(dump, prefix); }
