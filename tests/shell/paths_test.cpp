// Output and temporary names, with this binary standing in as a pass.
#include <gtest/gtest.h>

#include <string>

#include "pass.h"
#include "paths.h"

namespace {
const char* const messages[] = {"program error:  "};
}
PassInfo thePass = {PassKind::A, "va", messages, 1, 0, 0, "TEST", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}

// Only a final ".pld", in any letter case, is replaced: "top.pld.bak" and "top.abl" keep their
// whole name and take ".lst" after it. A ':' is never a separator, so "C:top.pld" has no
// directory. When a '/' is present it wins over a later backslash, so "C:\\a/b\\c.pld" splits at
// the '/' and keeps "b\\c" in the name.
TEST(Paths, DirectoryAndOutputNames) {
    struct Case {
        std::string source, dir, name;
    } cases[] = {
        {"./work/top.pld", "./work/", "./work/top.lst"},
        {"top.pld", "", "top.lst"},
        {"C:top.PLD", "", "C:top.lst"},
        {"cnt:v2.pld", "", "cnt:v2.lst"},
        {"d/cnt:v2.pld", "d/", "d/cnt:v2.lst"},
        {"C:\\a/b\\c.pld", "C:\\a/", "C:\\a/b\\c.lst"},
        {"/home/u/design.Pld", "/home/u/", "/home/u/design.lst"},
        {"top.pld.bak", "", "top.pld.bak.lst"},
        {"top.abl", "", "top.abl.lst"},
        // a leading '.' of a name is the name's, only "./" and ".\\" go
        {".hidden.pld", "", ".hidden.lst"},
        {"work/.hidden.pld", "work/", "work/.hidden.lst"},
        {".\\top.pld", ".\\", ".\\top.lst"},
        {"../up/top.pld", "../up/", "../up/top.lst"},
    };
    // Set kind A because pathMakeName gives different names under other kinds, as the backslash
    // test shows.
    thePass.kind = PassKind::A;
    for (const Case& c : cases) {
        std::string dir = pathDirPart(c.source);
        EXPECT_EQ(dir, c.dir) << c.source;
        // The directory is passed alongside a source that already holds it, and the expected names
        // show that it is not doubled.
        EXPECT_EQ(pathMakeName(dir, c.source, ".lst"), c.name) << c.source;
    }
}

TEST(Paths, PassMAddsABackslashAfterADirectoryWithAnInnerOne) {
    // Under kind M a directory that holds a backslash and does not end in a separator gets a
    // backslash before the name.
    thePass.kind = PassKind::M;
    EXPECT_EQ(pathMakeName("C:\\a\\b", "x.pld", ".lst"), "C:\\a\\b\\x.lst");
    EXPECT_EQ(pathMakeName("C:\\", "x.pld", ".lst"), "C:\\x.lst");
    // a directory that ends in its separator takes none
    EXPECT_EQ(pathMakeName("work/a\\b/", "work/a\\b/x.pld", ".lst"), "work/a\\b/x.lst");
    // Under kind A the same directory is joined with no separator at all, giving "C:\\a\\bx.lst".
    thePass.kind = PassKind::A;
    EXPECT_EQ(pathMakeName("C:\\a\\b", "x.pld", ".lst"), "C:\\a\\bx.lst");
}

// The base keeps every inner dot and only the last dot starts the extension, so "top.x.pld"
// becomes "top.x" and ".pld". "dir/" leaves both the base and the extension empty.
TEST(Paths, SplitAtEverySeparator) {
    struct Case {
        std::string path, dir, base, ext;
    } cases[] = {
        {"dir/sub/top.pld", "dir/sub/", "top", ".pld"},
        {"C:\\d\\top.x.pld", "C:\\d\\", "top.x", ".pld"},
        {"C:top", "", "C:top", ""},
        {"d/cnt:v2.pld", "d/", "cnt:v2", ".pld"},
        {"top", "", "top", ""},
        {"dir/", "dir/", "", ""},
    };
    for (const Case& c : cases) {
        std::string dir, base, ext;
        pathSplit(c.path, &dir, &base, &ext);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(base, c.base) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
    pathSplit("a/b.c", nullptr, nullptr, nullptr);  // every out part may be absent
}

// The compiler names its outputs from the source path, the simulator from
// the source's directory and base: both must name the same file, a ':' in
// the name included.
TEST(Paths, CompilerAndSimulatorNameTheSameFiles) {
    thePass.kind = PassKind::C;
    for (std::string source : {"cnt:v2.pld", "d/cnt:v2.pld", "a:b/c:d.PLD", "C:top.pld", "C:\\w\\x:y.pld",
                               "./w/top.pld", "top.x.pld"}) {
        const std::string compiler = pathMakeName(pathDirPart(source), source, ".abs");
        std::string dir, base;
        pathSplit(source, &dir, &base, nullptr);
        EXPECT_EQ(pathMakeName(dir, base, ".abs"), compiler) << source;
    }
    // Restore kind A so that later tests start from the default.
    thePass.kind = PassKind::A;
}

// Under kind A, tmpName sets to '0' the first of the job id's last six characters, in place, and
// fills the template's X's from the third on. "ABC123456" gives "VA023456" and becomes
// "ABC023456". A shorter job such as "42" leaves X's unfilled. Kind B leaves the job unchanged.
TEST(Paths, TemporaryNames) {
    struct Case {
        PassKind kind;
        std::string job, name, jobAfter;
    } cases[] = {
        {PassKind::A, "ABC123456", "VA023456", "ABC023456"},
        {PassKind::A, "42", "VA02XXXX", "02"},
        {PassKind::B, "42", "VA42XXXX", "42"},
        {PassKind::A, "", "VAXXXXXX", ""},
        {PassKind::B, "ABC023456", "VA023456", "ABC023456"},
    };
    for (const Case& c : cases) {
        thePass.kind = c.kind;
        // A writable copy is needed because tmpName writes into the job buffer, which jobAfter
        // checks.
        std::string job = c.job;
        EXPECT_EQ(tmpName("VAXXXXXX", job.data()), c.name) << c.job;
        EXPECT_EQ(job, c.jobAfter) << c.job;
    }
    thePass.kind = PassKind::A;
}
