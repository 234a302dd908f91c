// Signal lists as FIELD collects them: senses, ranges, groups, and the
// field table with its duplicate message.
#include <filesystem>
#include <fstream>

#include "abswriter.h"
#include "front/lexer.h"
#include "front/lists.h"
#include "front/tokens.h"
#include "sim_unit.h"

namespace {

class SimLists : public SimUnit {
protected:
    // Runs the main routine on the input; false when it ended in a fatal error.
    bool parse(const std::string& si) {
        namespace fs = std::filesystem;
        // The process id in the name keeps test processes that run at once apart.
        const std::string base = (fs::temp_directory_path() / ("simlists-" + std::to_string(::getpid()))).string();
        std::ofstream(base + ".si", std::ios::binary) << si;
        // The absolute file declares a p16l8 with the one symbol a.
        absWriteFile(base + ".abs", "header part=p16l8\npseudo\nsymbol a pin=2 type=2\nend\n");
        char** args = driverArgs(base + ".pld");
        const bool ok = !fatal([&] { passMain(9, args); });
        // Reached after a fatal error too, since fatal() catches it and returns.
        fs::remove(base + ".si");
        fs::remove(base + ".abs");
        return ok;
    }
};

TEST_F(SimLists, FieldMembers) {
    ASSERT_TRUE(parse("field f = [a, !b, q3..q1, !r1..r3, c (d, !e), 7];\n"
                      "fld g = ![x, !y, z2..z1];\n"
                      "field h = [];\n"
                      "msg;\n"));
    // q3..q1 counts down, a ! before a range marks each of its members, and the group c (d, !e)
    // joins the list flat.
    EXPECT_EQ(fieldMembers("f"), "a,!b,q3,q2,q1,!r1,!r2,!r3,c,d,!e,7");
    // The ! before the bracket turns each sense, so !y becomes y.
    EXPECT_EQ(fieldMembers("g"), "!x,y,!z2,!z1");
    EXPECT_EQ(fieldMembers("h"), "");
    EXPECT_EQ(messages(), Lines{"[0017sa] Please note: missing symbol:  VECTORS"});
    // Both the context and the lexer mode stacks are back at their base after the run.
    EXPECT_EQ(ctxLevel(), 0);
    EXPECT_EQ(lexModeLevel(), 0);
}

TEST_F(SimLists, FieldDefinedTwice) {
    EXPECT_FALSE(parse("field f = [a];\nfield f = [b, c];\nfield g = [a1..];\nmsg;\nvectors:\n"));
    // The second definition is reported, yet its members replace the first's.
    EXPECT_EQ(fieldMembers("f"), "b,c");
    // The member read before the syntax error stays.
    EXPECT_EQ(fieldMembers("g"), "a1");
    EXPECT_EQ(messages(), (Lines{"   2: field f = [b, c];", "            ^", "[0015sa] field already defined:  f", "",
                                 "   3: field g = [a1..];", "                     ^", "[0009sa] invalid syntax:  ]", "",
                                 "[0017sa] Please note: missing symbol:  a vector in VECTORS"}));
    EXPECT_EQ(ctxLevel(), 0);
}

}  // namespace
