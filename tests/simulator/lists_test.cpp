// Signal lists as FIELD collects them: senses, ranges, groups, and the
// field table with its duplicate message.
#include <filesystem>
#include <fstream>

#include "abswriter.h"
#include "lists.h"
#include "lexer.h"
#include "sim_unit.h"
#include "tokens.h"

namespace {

// Fixture that writes the .si and .abs inputs, runs the main routine over them and reads fields
// back from the field table it fills.
class SimLists : public SimUnit {
protected:
    // Runs the main routine on the input; false when it ended in a fatal error.
    bool parse(const std::string& si) {
        namespace fs = std::filesystem;
        // The process id in the name keeps concurrent test processes from sharing temporary files.
        const std::string base = (fs::temp_directory_path() / ("simlists-" + std::to_string(::getpid()))).string();
        std::ofstream(base + ".si", std::ios::binary) << si;
        absWriteFile(base + ".abs", "header part=p16l8\npseudo\nsymbol a pin=2 type=2\nend\n");
        // Nine slots match the count 9 given to passMain; the char pointers stay valid while slots
        // lives, and argv ends in a null entry.
        std::vector<std::string> slots = {"kesta", "", VORN_TEST_LIBRARY_FILE, "", "&", base + ".pld", "", "", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        const bool ok = !fatal([&] { passMain(9, argv.data()); });
        // Both files are removed whether or not the run ended fatally.
        fs::remove(base + ".si");
        fs::remove(base + ".abs");
        return ok;
    }
    // "name" for a positive member, "!name" for a negated one.
    static std::string members(const char* field) {
        const FieldEntry* f = fldFind(field);
        if (!f) return "(none)";
        std::string s;
        for (const SimToken* t = f->members.first; t; t = t->next)
            s += std::string(t->flags & tokPositive ? "" : "!") + t->text + (t->next ? "," : "");
        return s;
    }
};

TEST_F(SimLists, FieldMembers) {
    ASSERT_TRUE(parse("field f = [a, !b, q3..q1, !r1..r3, c (d, !e), 7];\n"
                      "fld g = ![x, !y, z2..z1];\n"
                      "field h = [];\n"
                      "msg;\n"));
    // Ranges expand in the order written, q3..q1 counting down, and the group c (d, !e) lists c
    // before its own members.
    EXPECT_EQ(members("f"), "a,!b,q3,q2,q1,!r1,!r2,!r3,c,d,!e,7");
    // A negation before the brackets flips each member's sense, so !y lists as y.
    EXPECT_EQ(members("g"), "!x,y,!z2,!z1");
    EXPECT_EQ(members("h"), "");
    EXPECT_EQ(messages(), Lines{});
    // The context and lexer-mode stacks must be back at level 0 after the parse.
    EXPECT_EQ(ctxLevel(), 0);
    EXPECT_EQ(lexModeLevel(), 0);
}

TEST_F(SimLists, FieldDefinedTwice) {
    EXPECT_FALSE(parse("field f = [a];\nfield f = [b, c];\nfield g = [a1..];\nmsg;\n"));
    // The duplicate is reported and the run fails, yet the second definition's members are the
    // ones kept.
    EXPECT_EQ(members("f"), "b,c");
    EXPECT_EQ(members("g"), "a1");
    EXPECT_EQ(messages(), (Lines{"   2: field f = [b, c];", "            ^", "[0015sa] field already defined:  f", "",
                                 "   3: field g = [a1..];", "                     ^", "[0009sa] invalid syntax:  ]", ""}));
    EXPECT_EQ(ctxLevel(), 0);
}

}  // namespace
