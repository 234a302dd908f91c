// State machines through their actions, without the grammar: the recorded
// transitions, the messages of the checks, and the statements the generator
// puts in front of the parser, transition by transition.
#include "driver.h"
#include "library.h"
#include "ranges_fixture.h"
#include "statements/engine.h"
#include "statements/sequence.h"

namespace {

using Statements = std::vector<std::string>;

class Sequence : public StreamUnit {
protected:
    void SetUp() override {
        StreamUnit::SetUp();
        // CONDITION and SEQUENCE load the device of slot 4 from the bundled library.
        slots[2] = VORN_LIBRARY_PATH;
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        passCopyArgs(argv.data());
        libReset();
        libSetDeviceName();
        prsReset();
        seqReset();
        vaOptions = PassAOptions{};
    }
    void TearDown() override {
        vaOptions = PassAOptions{};
        seqReset();
        prsReset();
        libReset();
        StreamUnit::TearDown();
    }

    static TokenNode* kw(int code) { return tokNewKeyword(code); }

    static void begin(void (*form)(TokenNode*), std::initializer_list<std::string> bits) {
        form(kw(tcSequenced));
        pushVars(bits);
        seqStateVars();
    }
    static void present(const std::string& n) {
        numbers({n});
        seqPresentState();
    }
    static void present(std::initializer_list<std::string> list) {
        numbers(list);
        seqPresentState();
    }
    static void ifc() { seqIfCondition(kw(tcIf)); }
    static void next(int kind, const std::string& n) {
        seqNextKind(kw(kind == seqDefaultNext ? tcDefault : tcNext), kind);
        numSetBitContext(false);
        numListItem(tokNewText(n.c_str(), tcNumber));
        seqNextState();
    }
    static void out(int kind, std::initializer_list<std::string> vars) {
        seqOutKind(kw(tcOut), kind);
        pushVars(vars);
        seqOutputVars();
    }
    static void end() { seqEndTransition(kw(tcSemicolon)); }

    // Runs the generator loop as the grammar does: every statement is taken
    // off the pending list (where the parser would read it), then the next
    // one is asked for; ".nsq" and ".esq" step and end the loop.
    static Statements generate() {
        seqEndBlock(kw(tcCloseBrace));
        Statements out;
        TokenList* pending = prsPending();
        for (int guard = 0; guard < 1000; ++guard) {
            TokenNode* first = pending->first;
            if (!first) {
                ADD_FAILURE() << "the generator left nothing to read";
                break;
            }
            if (first->tok == tcNsq || first->tok == tcEsq) {
                const int code = first->tok;
                tokFree(tokListPopFirst(pending));
                out.push_back(code == tcNsq ? ".nsq" : ".esq");
                if (code == tcEsq) {
                    seqFinish(kw(tcEsq));
                    break;
                }
                seqNextTransition(kw(tcNsq));
                continue;
            }
            TokenList* statement = tokListNew();
            while (TokenNode* t = tokListPopFirst(pending)) {
                tokListAppend(t, statement);
                if (t->tok == tcSemicolon) break;
            }
            out.push_back(textAndFree(statement));
            seqEmitNext();
        }
        EXPECT_FALSE(pending->first) << "nothing is left after .esq";
        return out;
    }
};

TEST_F(Sequence, DRegistersTakeTheNextState) {
    begin(seqBeginD, {"q1", "q0"});
    present("0");
    next(seqNext, "1");
    end();
    present("1");
    next(seqNext, "0");
    end();
    EXPECT_EQ(generate(), (Statements{
                              "append [ q1 . d , q0 . d ] = .odel ' h ' 1 & [ q1 , q0 ] : ' h ' 0 .fdel ;",
                              ".nsq",
                              "append [ q1 . d , q0 . d ] = .odel ' h ' 0 & [ q1 , q0 ] : ' h ' 1 .fdel ;",
                              ".nsq",
                              ".esq",
                          }));
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(poolArrays.trans, nullptr) << "the end of the loop releases the transitions";
}

TEST_F(Sequence, TwoInputRegistersGetOneStatementEach) {
    // present 1 next 0: every j input 0, the k input of the last bit 1.
    begin(seqBeginJK, {"s1", "s0"});
    present("1");
    next(seqNext, "0");
    out(seqNextOut, {"x", "!y"});
    end();
    present("0");
    next(seqNext, "1");
    end();
    EXPECT_EQ(generate(), (Statements{
                              "append [ s1 . j , s0 . j ] = .odel ' h ' 0 & [ s1 , s0 ] : ' h ' 1 .fdel ;",
                              "append [ s1 . k , s0 . k ] = .odel ' h ' 1 & [ s1 , s0 ] : ' h ' 1 .fdel ;",
                              // Registered outputs: the bits for j, their complement for k.
                              "append [ x . j , y . j ] = .odel ' h ' 2 & [ s1 , s0 ] : ' h ' 1 .fdel ;",
                              "append [ x . k , y . k ] = .odel ' h ' fffffffd & [ s1 , s0 ] : ' h ' 1 .fdel ;",
                              ".nsq",
                              "append [ s1 . j , s0 . j ] = .odel ' h ' 1 & [ s1 , s0 ] : ' h ' 0 .fdel ;",
                              "append [ s1 . k , s0 . k ] = .odel ' h ' 0 & [ s1 , s0 ] : ' h ' 0 .fdel ;",
                              ".nsq",
                              ".esq",
                          }));
}

TEST_F(Sequence, ConditionsAndDefaults) {
    // IF ... NEXT and a DEFAULT NEXT with a registered output; outputs on a
    // state (combinational and registered) and on a condition.
    begin(seqBeginD, {"q1", "q0"});
    present("0");
    ifc();
    next(seqIfNext, "1");
    end();
    next(seqDefaultNext, "0");
    out(seqDefaultNextOut, {"idle"});
    end();
    out(seqOut, {"busy"});
    end();
    present("1");
    ifc();
    out(seqIfOut, {"warn"});
    end();
    seqOutKind(kw(tcDefault), seqDefaultOut);
    pushVars({"calm"});
    seqOutputVars();
    end();
    next(seqNext, "0");
    out(seqNextOut, {"done"});
    end();
    EXPECT_EQ(generate(),
              (Statements{
                  "append [ q1 . d , q0 . d ] = .odel ' h ' 1 & [ q1 , q0 ] : ' h ' 0 & .in0 .fdel ;",
                  ".nsq",
                  "append [ q1 . d , q0 . d ] = .odel ' h ' 0 & [ q1 , q0 ] : ' h ' 0 & ! ( .in0 ) .fdel ;",
                  "append [ idle . d ] = .odel ' h ' 1 & [ q1 , q0 ] : ' h ' 0 & ! ( .in0 ) .fdel ;",
                  ".nsq",
                  "append [ busy ] = .odel ' h ' ffffffff & [ q1 , q0 ] : ' h ' 0 .fdel ;",
                  ".nsq",
                  "append [ warn ] = .odel ' h ' ffffffff & [ q1 , q0 ] : ' h ' 1 & .in1 .fdel ;",
                  ".nsq",
                  "append [ calm ] = .odel ' h ' ffffffff & [ q1 , q0 ] : ' h ' 1 & ! ( .in1 ) .fdel ;",
                  ".nsq",
                  "append [ q1 . d , q0 . d ] = .odel ' h ' 0 & [ q1 , q0 ] : ' h ' 1 .fdel ;",
                  "append [ done . d ] = .odel ' h ' 1 & [ q1 , q0 ] : ' h ' 1 .fdel ;",
                  ".nsq",
                  ".esq",
              }));
    EXPECT_TRUE(queued().empty());
}

TEST_F(Sequence, ADefaultBeforeItsIfsHasTheirConditions) {
    // The DEFAULT is the first transition generated: it still excludes the
    // IFs written after it, as it would after them.
    begin(seqBeginD, {"q1", "q0"});
    present("0");
    next(seqDefaultNext, "0");
    end();
    ifc();
    next(seqIfNext, "1");
    end();
    ifc();
    next(seqIfNext, "2");
    end();
    present("1");
    next(seqDefaultNext, "0");
    end();
    present("2");
    next(seqNext, "0");
    end();
    const Statements s = generate();
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s[0], "append [ q1 . d , q0 . d ] = .odel ' h ' 0 & [ q1 , q0 ] : ' h ' 0 & ! ( .in0 # .in1 ) .fdel ;");
    // A state without IFs, after an IF ... NEXT was generated: 'h'0 to exclude.
    EXPECT_EQ(s[6], "append [ q1 . d , q0 . d ] = .odel ' h ' 0 & [ q1 , q0 ] : ' h ' 1 & ! ( ' h ' 0 ) .fdel ;");
}

TEST_F(Sequence, DefaultWithoutAnyIfGeneratedIsEmpty) {
    begin(seqBeginD, {"q"});
    present("0");
    next(seqDefaultNext, "1");
    end();
    present("1");
    next(seqNext, "0");
    end();
    EXPECT_EQ(generate()[0], "append [ q . d ] = .odel ' h ' 1 & [ q ] : ' h ' 0 .fdel ;");
}

TEST_F(Sequence, ExcitationByRegisterKind) {
    struct Case {
        int kind;
        uint32_t ps, ns, value;
    } cases[] = {
        {1, 5, 6, 6},  {21, 5, 6, 6},         // D: the next state
        {8, 5, 6, 2},  {10, 5, 6, 2},  {22, 5, 6, 2},  // set, J: the bits that rise
        {9, 5, 6, 1},  {11, 5, 6, 1},          // reset, K: the bits that fall
        {27, 5, 6, 3}, {31, 5, 6, 3},          // T: the bits that change
    };
    for (const Case& c : cases) EXPECT_EQ(seqExcitation(c.kind, c.ps, c.ns, "x"), c.value) << c.kind;
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(seqExcitation(2, 5, 6, "oe"), 6u);
    EXPECT_EQ(queued(), Lines{"[0029va] invalid flip-flop type for sequence statement:  oe"});
}

TEST_F(Sequence, OutputValues) {
    struct Case {
        std::initializer_list<std::string> vars;
        int kind;
        uint32_t value;
    } cases[] = {
        {{"x", "!y", "z"}, 1, 5},       // by position, the last bit 0
        {{"a2", "!a0"}, 1, 4},          // by index
        {{"a5"}, 1, 1},                 // a single variable: position 0
        {{"a40", "b"}, 1, 3},           // an index of 32 or more: position
        {{"x", ".d", "!y"}, 1, 2},      // extension markers take no bit
        {{"x", "!y", "z"}, 27, 5},
        {{"x", "!y", "z"}, 9, ~5u},     // reset and K inputs: the complement
        {{"x", "!y", "z"}, 11, ~5u},
        {{"x", "!y"}, 0, 0xFFFFFFFFu},  // combinational: every output
        {{"x", "!y"}, 31, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        TokenList* l = vars(c.vars);
        EXPECT_EQ(seqOutputValue(c.kind, l, "e"), c.value) << text(l) << " kind " << c.kind;
        tokListFree(l);
    }
    EXPECT_TRUE(queued().empty());
}

TEST_F(Sequence, OneHotPresentStates) {
    vaOptions.oneHot = true;
    begin(seqBeginD, {"s2", "s1", "s0"});
    auto term = [](uint32_t ps) { return textAndFree(seqPresentTerm(ps)); };
    EXPECT_EQ(term(4), "s2");
    EXPECT_EQ(term(6), "s1") << "the lowest set bit";
    EXPECT_EQ(term(1), "s0");
    // No state bit stands for state 0, or for a bit beyond the list: the
    // full match stands for them.
    EXPECT_EQ(term(0), "[ s2 , s1 , s0 ] : ' h ' 0");
    EXPECT_EQ(term(8), "[ s2 , s1 , s0 ] : ' h ' 8");
    seqFinish(kw(tcEsq));

    // Bits without index count from the last; an extension stays with its bit.
    begin(seqBeginD, {"a", ".x", "b", "c"});
    EXPECT_EQ(term(4), "a . x");
    EXPECT_EQ(term(2), "b");
    // Indexed bits in any order: the bit of the index, as the next-state
    // value gives it to them.
    begin(seqBeginD, {"s0", "s1", "s2"});
    EXPECT_EQ(term(4), "s2");
    vaOptions.oneHot = false;
    EXPECT_EQ(term(4), "[ s0 , s1 , s2 ] : ' h ' 4");
}

TEST_F(Sequence, ConditionBlock) {
    seqBeginCondition(kw(tcCondition));
    ifc();
    out(seqIfOut, {"x"});
    end();
    ifc();
    out(seqIfOut, {"!p", "q"});
    out(seqIfOut, {"r"});
    end();
    seqOutKind(kw(tcOut), seqDefaultOut);
    pushVars({"y"});
    seqOutputVars();
    end();
    EXPECT_EQ(generate(), (Statements{
                              "append [ x ] = .odel ' h ' ffffffff & .in0 .fdel ;",
                              ".nsq",
                              "append [ p , q , r ] = .odel ' h ' ffffffff & .in1 .fdel ;",
                              ".nsq",
                              "append [ y ] = .odel ' h ' ffffffff & ! ( .in0 # .in1 ) .fdel ;",
                              ".nsq",
                              ".esq",
                          }));
    EXPECT_TRUE(queued().empty());
    // The conditions are intermediates of the block, numbered through the call.
    SymbolNode* in1 = symLookup(".in1", nullptr, symCurrentBlock());
    ASSERT_NE(in1, nullptr);
    EXPECT_EQ(in1->type, symIntermediate);
    seqBeginCondition(kw(tcCondition));
    ifc();
    EXPECT_NE(symLookup(".in2", nullptr, symCurrentBlock()), nullptr);
}

TEST_F(Sequence, RecordingMessages) {
    begin(seqBeginD, {"q3", "q2", "q1", "q0"});  // states up to F
    next(seqNext, "1");  // before any "present"
    end();
    EXPECT_EQ(queued(), Lines{"[0027va] invalid present state number"});
    EXPECT_EQ(poolArrays.trans[0].present, 0u);

    present({"1", "2"});
    EXPECT_EQ(queued(), Lines{"[0027va] invalid present state number"});
    next(seqNext, "0");
    end();
    present("0");
    EXPECT_EQ(queued(), Lines{"[0037va] duplicate present state:  'h'0"});

    present("A");
    seqNextKind(kw(tcNext), seqNext);
    numbers({"1..3"});
    seqNextState();
    EXPECT_EQ(queued(), Lines{"[0028va] invalid next state number"});
    end();
    next(seqNext, "0");
    EXPECT_EQ(queued(), Lines{"[0035va] multiple unconditional statements for state:  'h'a"});
    end();
    next(seqDefaultNext, "0");
    EXPECT_EQ(queued(), Lines{"[0035va] multiple unconditional statements for state:  'h'a"});
    end();

    present("B");
    next(seqDefaultNext, "0");
    end();
    next(seqDefaultNext, "1");
    EXPECT_EQ(queued(), Lines{"[0034va] multiple synchronous defaults for state:  'h'b"});
    end();
    out(seqOut, {"x"});
    out(seqOut, {"y"});  // a second OUT of one transition is no second statement
    end();
    EXPECT_TRUE(queued().empty());
    out(seqOut, {"z"});
    EXPECT_EQ(queued(), Lines{"[0035va] multiple unconditional statements for state:  'h'b"});
    end();

    present("C");
    seqOutKind(kw(tcOut), seqDefaultOut);
    pushVars({"x"});
    seqOutputVars();
    end();
    seqOutKind(kw(tcOut), seqDefaultOut);
    EXPECT_EQ(queued(), Lines{"[0033va] multiple asynchronous defaults for state:  'h'c"});
    pushVars({"y"});
    seqOutputVars();
    end();
    // IFs are no unconditional statements.
    ifc();
    next(seqIfNext, "0");
    end();
    ifc();
    out(seqIfOut, {"w"});
    end();
    EXPECT_TRUE(queued().empty());

    present("D");
    next(seqNext, "E");
    end();
    present("F");
    next(seqNext, "E");
    end();
    seqEndBlock(kw(tcCloseBrace));
    EXPECT_EQ(queued(), (Lines{"[0032va] invalid next state:  'h'e", "[0032va] invalid next state:  'h'e"}));
}

TEST_F(Sequence, ManyTransitionsGrowTheArray) {
    begin(seqBeginT, {"t1", "t0"});
    present("0");
    next(seqNext, "1");
    end();
    present("1");
    for (int i = 0; i < 120; ++i) {
        ifc();
        out(seqIfOut, {'o' + std::to_string(i)});
        end();
    }
    EXPECT_EQ(seqMachine().count, 121);
    EXPECT_GE(poolArrays.transCap, 122);
    Statements s = generate();
    ASSERT_EQ(s.size(), 2u * 121 + 1);
    EXPECT_EQ(s[0], "append [ t1 . t , t0 . t ] = .odel ' h ' 1 & [ t1 , t0 ] : ' h ' 0 .fdel ;");
    EXPECT_EQ(s[240], "append [ o119 ] = .odel ' h ' ffffffff & [ t1 , t0 ] : ' h ' 1 & .in119 .fdel ;");
    EXPECT_TRUE(queued().empty());
}

TEST_F(Sequence, AnEmptyBlockEndsAtOnce) {
    begin(seqBeginRS, {"r"});
    EXPECT_EQ(generate(), Statements{".esq"});
    seqBeginCondition(kw(tcCondition));
    EXPECT_EQ(generate(), Statements{".esq"});
}

TEST_F(Sequence, DescriptorsFromTheDevice) {
    LibraryContext ctx;
    ctx.hasEntry = true;
    ctx.entry.part = "jkpart";
    ctx.device.extensions = {{"j", 10}, {"k", 11}, {"d", 1}};
    GeneralRecord& g = ctx.device.general;
    g.seqnext = 2;
    g.seqregs = 1;
    g.seqkind1 = 10;
    g.seqkind2 = 11;
    begin(seqBeginD, {"q"});
    seqUseDevice(&ctx);
    const SeqMachine& m = seqMachine();
    EXPECT_EQ(m.nextCount, 2);
    EXPECT_EQ(m.regCount, 1);
    EXPECT_EQ(m.desc[0].kind, 10);
    EXPECT_STREQ(m.desc[0].ext, "j");
    EXPECT_STREQ(m.desc[1].ext, "k");
    // More equations than descriptors, and a kind without extension.
    g.seqnext = 7;
    g.seqkind2 = 5;
    seqUseDevice(&ctx);
    EXPECT_EQ(m.nextCount, 2);
    EXPECT_STREQ(m.desc[1].ext, "");
    present("0");
    next(seqNext, "0");
    end();
    Statements s = generate();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1], "append [ q ] = .odel ' h ' 0 & [ q ] : ' h ' 0 .fdel ;");
    EXPECT_EQ(queued(), Lines{"[0029va] invalid flip-flop type for sequence statement:  "});
}

}  // namespace
