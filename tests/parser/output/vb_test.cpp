// The VB file: its bytes against a hand-computed file, the dump of realistic
// designs against expected files, header fields and texts, symbol order and
// ordinals, intermediates substituted, the messages of the writer, and a
// reader that stays inside the data on every malformed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "pass.h"
#include "reader/keywords.h"
#include "vb_support.h"

namespace {

using Vb = VbTest;
using Bytes = std::vector<uint8_t>;

// The expected file, put together byte by byte from the layout as written down.
struct ByteFile {
    // Bytes of the expected file; every helper below writes into space that record has already
    // appended, so offsets handed to u8, u16, u32 and text must come from a record call.
    Bytes b;
    // Appends n zero bytes and returns the offset of the first one. For example, a 131-byte header
    // on an empty buffer returns 0 and leaves the size at 131. The zero fill is what terminates
    // names and pads fields.
    size_t record(size_t n) {
        size_t at = b.size();
        b.resize(at + n, 0);
        return at;
    }
    void u8(size_t at, uint8_t v) { b[at] = v; }
    // Little-endian: 0xD432 is stored as 0x32 then 0xD4.
    void u16(size_t at, uint16_t v) {
        b[at] = v & 0xFF;
        b[at + 1] = v >> 8;
    }
    void u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
    }
    // Copies the characters without a terminator, so a name is terminated only by the zeros record
    // left after it. A name of exactly the field's width gets none.
    void text(size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); }
    // Each text takes its length plus one zero byte, so "demo" occupies 5 bytes. That sum is the
    // header's textlen.
    void texts(std::initializer_list<const char*> list) {
        for (const char* s : list) {
            size_t at = record(std::strlen(s) + 1);
            text(at, s);
        }
    }
    // A 52-byte symbol record: the name from offset 0, then zeros up to offset 42 (the extension
    // area, left empty here), pin at 42, type at 44, flags at 45 and ordinal at 46.
    void symbol(const char* name, uint16_t pin, uint8_t type, uint8_t flags, uint16_t ord) {
        size_t at = record(52);
        text(at, name);
        u16(at + 42, pin);
        u8(at + 44, type);
        u8(at + 45, flags);
        u16(at + 46, ord);
    }
    // A 6-byte token record: token code, token flags, then a 32-bit value. For a variable, the
    // value is the symbol's ordinal.
    void token(uint8_t tok, uint8_t flags, uint32_t value) {
        size_t at = record(6);
        u8(at, tok);
        u8(at + 1, flags);
        u32(at + 2, value);
    }
};

// One pin used and one assigned, with all header items, compared byte for byte with the file the
// writer leaves at VBtest.
TEST_F(Vb, BytesOfASmallDesign) {
    block->name = strIntern("demo");
    allHeaderItems();
    declare("a", 2);
    declare("y", 19);
    assign("y", "!a");
    write();
    EXPECT_TRUE(messages().empty());

    ByteFile f;
    // Header of 131 bytes: magic at 0, nsym at 4, fmt at 8, design at 72, part at 101, and textlen
    // at 129, as the reader test below also relies on.
    size_t h = f.record(131);
    f.u16(h + 0, 0xD432);
    f.u16(h + 4, 5);           // a, y, two pseudo-symbols, the end record
    f.u8(h + 8, ':');          // no level of 2 or more
    f.text(h + 72, "demo");
    f.text(h + 101, "p22v10");
    f.u8(h + 118, 1);
    f.u32(h + 119, 0x1234);
    f.u32(h + 123, 0x56789A);
    // textlen is the sum of the texts below, each with its terminator: 5 + 3 + 3 + 7 + 4 + 5 + 6 +
    // 3 = 36.
    f.u16(h + 129, 36);
    f.texts({"demo", "P1", "01", "1/1/90", "ann", "acme", "board", "u1"});
    // The two pseudo-symbols take ordinals 0 and 1, so the declared symbols start at 2. That is
    // why the tokens below refer to y as 3 and a as 2.
    f.symbol("", 0, 6, 0, 0);
    f.symbol("", 0, 7, 0, 1);
    f.symbol("a", 2, 2, 0x81, 2);  // used, default level 1
    f.symbol("y", 19, 2, 0x41, 3);  // assigned, default level 1
    f.symbol("", 0, 4, 0, 1);
    f.token(81, 10, 3);  // target y
    f.token(7, 0, 0);
    f.token(81, 3, 2);   // !a
    f.token(8, 0, 0);
    f.token(20, 0, 0);
    f.token(16, 0, 0);
    EXPECT_EQ(fileBytes("VBtest"), f.b);
}

TEST_F(Vb, FileNamedAfterTheJob) {
    allHeaderItems();
    declare("y", 19);
    assign("y", "1");
    char job[] = "99123456";
    // The job id is rewritten in place, and the file takes its name from "VB" plus the id from its
    // third character on.
    vbWriteFile(job, {});
    EXPECT_STREQ(job, "99023456");  // pass A's job id keeps its '0'
    EXPECT_FALSE(fileBytes("VB023456").empty());
}

// A design as the grammar leaves it: header items, pins with extensions, a
// field, intermediates and constants.
TEST_F(Vb, DumpOfARealisticDesign) {
    block->name = strIntern("counter");
    block->format = strIntern("jedec");
    allHeaderItems();
    declare("clk", 1);
    declare("en", 2);
    declare("d0", 3);
    declare("d1", 4);
    declare("q0", 14);
    declare("q1", 15);
    declare("rdy", 16)->flags |= symDpol;
    SymbolNode* bus = declare("bus", 0, symField);
    bus->expr = tokens("q1 q0");
    assign("q0.d", "( en & d0 ) # ( !en & q0 )");
    assign("q1.d", "( en & d1 ) # ( !en & q1 )");
    assign("q0.ck", "clk");
    assign("q1.ck", "clk");
    assign("q0.oe", "1");
    assign("q1.oe", "1");
    assign("carry", "q0 & q1");
    assign("rdy", "carry & !en");
    // The three option values are, as FormatField shows, the default level and the highest MIN
    // level; option m2 puts a 2 first.
    EXPECT_EQ(dump({2, 0, 0}), readFile(testData("vb_counter.txt")));
    EXPECT_TRUE(messages().empty());
}

TEST_F(Vb, TwoBlocks) {
    block->name = strIntern("first");
    allHeaderItems();
    declare("a", 2);
    assign("a.oe", "0");
    newBlock("second");
    headerItem(tcName, "second");
    headerItem(tcPartno, "P2");
    headerItem(tcRevision, "7");
    headerItem(tcDate, "d");
    headerItem(tcDesigner, "e");
    headerItem(tcCompany, "f");
    headerItem(tcAssy, "g");
    headerItem(tcLocation, "h");
    FakeDevice other;
    other.part = "g16v8";
    other.size = 77;
    // The second block gets its own device, so its header's part and libSize come from this object
    // rather than the fixture's device.
    block->device = reinterpret_cast<LibraryContext*>(&other);
    declare("b", 3);
    declare("c", 4);
    assign("c", "b");
    VbContents vb = write({2, 0, 0});
    ASSERT_EQ(vb.sections.size(), 2u);
    const VbSection& s0 = vb.sections[0];
    const VbSection& s1 = vb.sections[1];
    // Every section but the last ends with the xend token, and the last ends with fini.
    EXPECT_EQ(s0.separator, vbTokXend);
    EXPECT_EQ(s1.separator, vbTokFini);
    EXPECT_EQ(s0.header.nsym, 5);  // a, a.oe
    EXPECT_EQ(s1.header.nsym, 5);  // b, c
    EXPECT_STREQ(s0.header.design, "first");
    EXPECT_STREQ(s1.header.design, "second");
    // The texts come from the header items, not from the block name: both blocks count each text
    // with its terminator, giving 36 here and 22 for the second.
    EXPECT_EQ(s0.header.textlen, 5 + 3 + 3 + 7 + 4 + 5 + 6 + 3);
    EXPECT_EQ(s1.header.textlen, 7 + 3 + 2 + 2 + 2 + 2 + 2 + 2);
    EXPECT_EQ(s1.texts, (std::vector<std::string>{"second", "P2", "7", "d", "e", "f", "g", "h"}));
    EXPECT_STREQ(s0.header.part, "p22v10");  // each block with its own device
    EXPECT_STREQ(s1.header.part, "g16v8");
    EXPECT_EQ(s1.header.libSize, 77u);
    EXPECT_EQ(s0.header.fmt[0], '.');         // option m2
    // Only the lines beginning with "eq" are kept, one equation per assigned target across both
    // sections.
    EXPECT_EQ(dumpLines(vbFormatText(vb), "eq"), "eq a.oe = ( 0 )\neq c = ( b )\n");
}

TEST_F(Vb, FormatField) {
    struct Case {
        int defaultLevel, highestMin;
        const char* format;
        const char* expected;  // the 16 bytes of `fmt`
    };
    const Case cases[] = {
        {1, 0, nullptr, ":"},
        {2, 0, nullptr, "."},
        {0, 3, nullptr, "."},
        {1, 1, "pla", ":pla"},
        {1, 0, "abcdefghijklmnopq", ":abcdefghijklmn"},  // at most 14 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        block->format = c.format ? strIntern(c.format) : nullptr;
        VbContents vb = write({c.defaultLevel, c.highestMin, 0});
        ASSERT_EQ(vb.sections.size(), 1u);
        // Zero-filled, so the memcmp also checks that the bytes after the text stay zero.
        char expected[16] = {};
        std::memcpy(expected, c.expected, std::strlen(c.expected));
        EXPECT_EQ(std::memcmp(vb.sections[0].header.fmt, expected, 16), 0);
    }
}

TEST_F(Vb, HeaderTextsAndTheMissingItemsWarning) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> items;
        std::vector<std::string> expected;
        bool warning;
    };
    // Five items every case shares; each case adds its own revision, assembly and location forms
    // on top.
    const std::vector<std::pair<int, const char*>> common = {
        {tcName, "n"}, {tcPartno, "p"}, {tcDate, "d"}, {tcDesigner, "e"}, {tcCompany, "c"}};
    auto with = [&](std::vector<std::pair<int, const char*>> more) {
        auto v = common;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    const Case cases[] = {
        {"all, short forms", with({{tcRev, "1"}, {tcAssembly, "a"}, {tcLoc, "l"}}), {"n", "p", "1", "d", "e", "c", "a", "l"}, false},
        {"all, long forms", with({{tcRevision, "1"}, {tcAssy, "a"}, {tcLocation, "l"}}), {"n", "p", "1", "d", "e", "c", "a", "l"}, false},
        {"both forms", with({{tcRev, "1"}, {tcRevision, "2"}, {tcAssembly, "a"}, {tcLoc, "l"}}),
         {"n", "p", "1", "2", "d", "e", "c", "a", "l"}, false},
        {"no revision", with({{tcAssembly, "a"}, {tcLoc, "l"}}), {"n", "p", "xxxxxx", "d", "e", "c", "a", "l"}, true},
        {"no location", with({{tcRev, "1"}, {tcAssy, "a"}}), {"n", "p", "1", "d", "e", "c", "a", "xxxxxx"}, true},
        {"empty text", {{tcName, ""}, {tcPartno, "p"}, {tcDate, "d"}, {tcDesigner, "e"}, {tcCompany, "c"},
                        {tcRev, "1"}, {tcAssy, "a"}, {tcLoc, "l"}}, {"", "p", "1", "d", "e", "c", "a", "l"}, false},
        {"nothing", {}, {"xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh fixture, so header items and messages from the previous
        // case do not carry over.
        TearDown();
        SetUp();
        for (const auto& [code, text] : c.items) headerItem(code, text);
        VbContents vb = write();
        ASSERT_EQ(vb.sections.size(), 1u);
        EXPECT_EQ(vb.sections[0].texts, c.expected);
        const std::vector<std::string> lines = messages();
        if (c.warning)
            EXPECT_EQ(lines, std::vector<std::string>{"[0022va] Please note: missing header item(s)"});
        else
            EXPECT_TRUE(lines.empty());
        EXPECT_EQ(errCount(), 0);
    }
}

TEST_F(Vb, MissingItemsWarnedOncePerBlock) {
    // The first block has no header items either, so each of the two blocks warns once.
    newBlock("second");
    write();
    EXPECT_EQ(messages(), (std::vector<std::string>{"[0022va] Please note: missing header item(s)",
                                                    "[0022va] Please note: missing header item(s)"}));
}

TEST_F(Vb, IntermediatesSubstituted) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> equations;  // target, expression
        const char* negatedOnLeft;                                   // an intermediate with lpol
        const char* expected;                                        // the equation of x
    };
    // An intermediate (a target that is no declared pin) is replaced by its own expression in
    // parentheses. The group is negated when the use or the intermediate's left side is negated,
    // and a negation on both sides cancels.
    const Case cases[] = {
        {"one level", {{"x", "a # y"}, {"y", "b"}}, nullptr, "eq x = ( a # ( b ) )"},
        {"negated use", {{"x", "!y & a"}, {"y", "b # c"}}, nullptr, "eq x = ( !( b # c ) & a )"},
        {"negated on its left side", {{"x", "y"}, {"y", "b"}}, "y", "eq x = ( !( b ) )"},
        {"negated twice", {{"x", "!y"}, {"y", "b"}}, "y", "eq x = ( ( b ) )"},
        {"nested", {{"x", "y"}, {"y", "z & a"}, {"z", "!b"}}, nullptr, "eq x = ( ( ( !b ) & a ) )"},
        {"used twice", {{"x", "y & y"}, {"y", "b"}}, nullptr, "eq x = ( ( b ) & ( b ) )"},
        {"constants", {{"x", "y # 0"}, {"y", "1"}}, nullptr, "eq x = ( ( 1 ) # 0 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        allHeaderItems();
        declare("a", 2);
        declare("b", 3);
        declare("c", 4);
        declare("x", 19);
        for (const auto& [target, expr] : c.equations) assign(target, expr);
        // Set after assign, so the left-side polarity is seen only by the writer.
        if (c.negatedOnLeft) symbol(c.negatedOnLeft)->flags |= symLpol;
        std::string eqs = dumpLines(dump(), "eq x ");
        EXPECT_EQ(eqs, std::string(c.expected) + "\n");
        EXPECT_TRUE(messages().empty());
    }
}

// An intermediate is written as its own equation too, and in a field list
// it stays a variable.
TEST_F(Vb, IntermediatesKeepTheirEquationsAndStayVariablesInFields) {
    allHeaderItems();
    declare("a", 2);
    declare("x", 19);
    assign("t", "!a");
    assign("x", "t");
    SymbolNode* f = declare("f", 0, symField);
    f->expr = tokens("t a");
    // t still gets its own equation. Inside x it is substituted, but in the field list f it stays
    // the variable t.
    EXPECT_EQ(dumpLines(dump(), "eq"), "eq f = ( t a )\neq t = ( !a )\neq x = ( ( !a ) )\n");
}

TEST_F(Vb, DependingOnItselfIsFatal) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> equations;
        const char* name;
    };
    const Case cases[] = {
        {{{"x", "y"}, {"y", "x"}}, "y"},
        {{{"x", "a & x"}}, "x"},
        {{{"o", "x"}, {"x", "y"}, {"y", "z"}, {"z", "a # x"}}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        allHeaderItems();
        declare("a", 2);
        declare("o", 19);
        for (const auto& [target, expr] : c.equations) assign(target, expr);
        // A cycle ends the pass with PassFatal instead of expanding without end.
        EXPECT_THROW(vbWritePath("VBtest", {}), PassFatal);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), std::string("[0030va] intermediate dependent on itself:  ") + c.name);
    }
}

TEST_F(Vb, IntermediateWithoutExpression) {
    allHeaderItems();
    declare("x", 19);
    assign("x", "y # !y");
    // Each use of the unassigned y becomes an empty group, and each use is reported and counted on
    // its own, so two uses give two errors.
    EXPECT_EQ(dumpLines(dump(), "eq"), "eq x = ( ( ) # !( ) )\n");
    EXPECT_EQ(messages(), (std::vector<std::string>{"[0018va] intermediate var not assigned an expression:  y",
                                                    "[0018va] intermediate var not assigned an expression:  y"}));
    EXPECT_EQ(errCount(), 2);
}

TEST_F(Vb, FieldMembersResolvedWithTheirExtensions) {
    allHeaderItems();
    declare("p", 2);
    SymbolNode* f = declare("f", 0, symGroup);
    // As a field list is built: identifiers, an extension marker after p.
    f->expr = tokListNew();
    auto add = [&](int code, const char* text) {
        TokenNode* t = tokNew();
        t->tok = static_cast<uint8_t>(code);
        t->value.text = strIntern(text);
        tokListAppend(t, f->expr);
    };
    add(tcIdent, "p");
    add(tcExtMarker, "oe");
    add(tcIndexed, "r7");
    const std::string d = dump();
    EXPECT_EQ(dumpLines(d, "eq"), "eq f = ( p.oe r7 )\n");
    // p.oe was never declared; the writer adds a record for it at p's pin 2.
    EXPECT_NE(d.find("\"p\" \"oe\" pin 2 type 5"), std::string::npos) << d;  // inserted with p's pin
    EXPECT_NE(d.find("\"r7\" \"\" pin 0 type 3"), std::string::npos) << d;
}

TEST_F(Vb, SymbolRecordFields) {
    allHeaderItems();
    const std::string n32(32, 'n'), n40(40, 'm');
    declare(n32, 2);
    declare(n40, 3);
    declare("y", 19);
    assign("y.oemux", "1");
    assign("y", "0");
    // The low bits hold a level (3 here), and symMinGiven keeps the writer from replacing it with
    // the default.
    symbol("y")->flags |= symMinGiven | 3;
    SymbolNode* f = declare("f", 0, symField);
    f->expr = tokens("y");
    // Clearing symLhsv makes i an expression without an assigned mark, which gives a counted
    // program error and an uncounted note.
    assign("i", "1")->flags &= ~symLhsv;  // an expression but not marked assigned
    VbContents vb = write({2, 0, 0});
    ASSERT_EQ(vb.sections.size(), 1u);
    std::map<std::string, SymbolRecord> byName;
    // Records are keyed as name.ext, so "y." is y itself and "y.oemux" its extension.
    for (const SymbolRecord& s : vb.sections[0].symbols) byName[s.name + "." + s.ext] = s;
    EXPECT_EQ(byName.count(n32 + "."), 1u);             // 32 characters fill the field
    EXPECT_EQ(byName.count(n40.substr(0, 32) + "."), 1u);  // longer names are cut
    EXPECT_EQ(byName["y."].flags, symLhsv | symRhsv | symMinGiven | 3);  // MIN given: kept
    EXPECT_EQ(byName["y.oemux"].flags, symLhsv | 1);                    // level 1 for this extension
    EXPECT_EQ(byName[n32 + "."].flags, 2);                               // option m2
    EXPECT_EQ(byName["f."].flags, 0);                                    // fields keep theirs
    EXPECT_EQ(byName["i."].flags, symLhsv | 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[0039va] Please note: line exceeds maximum length:  " + n40 + " written as " + n40.substr(0, 32),
                              "[1024va] program error:  i",
                              "[0052va] Please note: equation reaches no pin, node or used intermediate:  i"}));
    // Only the program error counts; the two "Please note" messages do not.
    EXPECT_EQ(errCount(), 1);
    // The bytes of the 32-character name: no terminator before the extension.
    Bytes b = fileBytes("VBtest");
    const std::string text(b.begin(), b.end());
    // The 32-character name fills its field, so it runs straight into the empty 10-byte extension
    // and then pin 2's low byte.
    EXPECT_NE(text.find(n32 + std::string(10, '\0') + "\x02"), std::string::npos);
}

TEST_F(Vb, DemorganTwinsInTheFile) {
    allHeaderItems();
    // A cell value of 3 at pin 19 marks programmable polarity, which lets y get a DeMorgan twin.
    device.cells[{19, 0}] = 3;  // programmable polarity
    declare("a", 2);
    declare("y", 19);
    assign("y", "a")->demorg = 0x82;
    const std::string d = dump();
    // The demorg value 0x82 goes to a twin "y$demorg" with demorg 2, while y itself is written
    // with 0. The twin takes the next ordinal.
    EXPECT_NE(d.find("sym 3 \"y\" \"\" pin 19 type 2 flags 0x41 demorg 0 ff 0"), std::string::npos) << d;
    EXPECT_NE(d.find("sym 4 \"y$demorg\" \"\" pin 19 type 2 flags 0x41 demorg 2 ff 0"), std::string::npos) << d;
    EXPECT_EQ(dumpLines(d, "eq"), "eq y = ( a )\neq y$demorg = ( a )\n");
    // Two pseudo-symbols and the end record, plus a, y and the twin.
    EXPECT_EQ(write().sections[0].header.nsym, 3 + 3);  // a, y and its twin
}

TEST_F(Vb, WriterFailures) {
    // A path that cannot be opened is a counted error but does not throw.
    vbWritePath("no/such/dir/VBx", {});
    EXPECT_EQ(messages(), std::vector<std::string>{"[0001va] could not open:  no/such/dir/VBx"});
    EXPECT_EQ(errCount(), 1);
    block->device = nullptr;
    EXPECT_THROW(vbWritePath("VBtest", {}), PassFatal);
    EXPECT_EQ(messages().back(), "[1042va] program error:  no_name");
    // A variable token that is not a symbol cannot be written.
    TearDown();
    SetUp();
    allHeaderItems();
    SymbolNode* x = assign("x", "1");
    // x's only token is turned into an identifier "b" that has no symbol, so the writer cannot
    // give it an ordinal.
    x->expr->first->tok = tcIdent;
    x->expr->first->flags = 0;
    x->expr->first->value.text = strIntern("b");
    EXPECT_THROW(vbWritePath("VBtest", {}), PassFatal);
    EXPECT_EQ(messages().back(), "[1035va] program error:  b");
}

TEST_F(Vb, VariableOfAKindWithoutEquations) {
    allHeaderItems();
    declare("x", 19);
    declare("fn", 0, symFunction);
    assign("x", "fn & 1");
    // The function symbol's token is dropped from the equation, leaving "& 1", and program error
    // 1041 is reported without ending the pass.
    EXPECT_EQ(dumpLines(dump(), "eq"), "eq x = ( & 1 )\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"[1041va] program error:  fn"});
}

// The reader on every prefix of a file and on damaged files: an error, and
// no read outside the data.
TEST_F(Vb, ReaderStaysInsideTheData) {
    allHeaderItems();
    declare("a", 2);
    assign("a.oe", "1");
    newBlock("two");
    declare("b", 3);
    write();
    const Bytes good = fileBytes("VBtest");
    VbContents vb;
    std::string error;
    ASSERT_TRUE(vbReadFile(good, &vb, &error)) << error;
    // Every strict prefix of a good two-section file, down to the empty one, must be rejected with
    // a message.
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes part(good.begin(), good.begin() + n);
        EXPECT_FALSE(vbReadFile(part, &vb, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
    Bytes bad = good;
    // Flips the lowest bit of the magic's low byte, 0x32 to 0x33.
    bad[0] ^= 1;
    EXPECT_FALSE(vbReadFile(bad, &vb, &error));
    EXPECT_EQ(error, "section 0: magic 0xd433 is not 0xd432");
    bad = good;
    // nsym counts the end record, so 2 leaves the reader without an end record where one is
    // expected.
    bad[4] = 2;  // nsym below the records that follow
    EXPECT_FALSE(vbReadFile(bad, &vb, &error));
    EXPECT_EQ(error, "section 0: 2 symbol records without an end record");
    bad = good;
    // textlen 0xFFFF is far past the file's end; only the failure is checked, not its message.
    bad[129] = 0xFF;  // textlen beyond the file
    bad[130] = 0xFF;
    EXPECT_FALSE(vbReadFile(bad, &vb, &error));
    bad = good;
    bad.push_back(0);
    EXPECT_FALSE(vbReadFile(bad, &vb, &error));
    EXPECT_EQ(error, "1 bytes after the end of the file");
    // Sections read before the error stay in vb, so a failed read still leaves both sections here.
    EXPECT_EQ(vb.sections.size(), 2u);  // what was read stays
}

TEST_F(Vb, DumpToolPrintsTheFile) {
    allHeaderItems();
    declare("a", 2);
    assign("a.oe", "!a");
    const std::string expected = dump();
    // Runs the dump tool with stderr merged into the output, and returns the output with pclose's
    // status.
    auto run = [](const std::string& args, int* status) {
        std::string out;
        FILE* p = popen((std::string(VBDUMP_PATH) + " " + args + " 2>&1").c_str(), "r");
        char buf[4096];
        // Reads until fread returns 0, which covers both end of file and a read error.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        *status = pclose(p);
        return out;
    };
    int status = 0;
    EXPECT_EQ(run("VBtest", &status), expected);
    EXPECT_EQ(status, 0);
    Bytes b = fileBytes("VBtest");
    FILE* cut = std::fopen("VBcut", "wb");
    // Drops the last 3 bytes, which cuts into the token records and must give a nonzero status.
    std::fwrite(b.data(), 1, b.size() - 3, cut);
    std::fclose(cut);
    const std::string out = run("VBcut", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("vbdump: VBcut: section 0: file ends inside the equations"), std::string::npos) << out;
}

}  // namespace
